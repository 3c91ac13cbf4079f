#!/usr/bin/env bash
# The checks ./test runs beside its main tests: a clang build of the logic
# runs the logic tests and a short fuzz run under AddressSanitizer and
# UndefinedBehaviorSanitizer and libFuzzer on the script parser for 20
# seconds; then clang-tidy checks every source as BUILD compiles it.
#   tools/sanitize_and_tidy.sh [BUILD] [JOBS]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
jobs="${2:-$(nproc)}"
cd "$root"
command -v clang++ >/dev/null || { echo "clang is not installed (deps/setup.sh --test installs it)"; exit 1; }
CC=clang CXX=clang++ cmake -S . -B build-san -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTIDEWAKE_SANITIZE=ON \
  -DTIDEWAKE_LOGIC_ONLY=ON -DBUILD_TESTING=ON
cmake --build build-san -j"$jobs" --target logic_tests tidewake-sim tidewake-fuzz script_fuzzer
(cd build-san && ctest --output-on-failure -j"$jobs" -L 'logic|fuzz')
tools/clang_tidy.sh "$build" "$jobs"
