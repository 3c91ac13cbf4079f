#!/usr/bin/env bash
# Re-records golden replays (tests/golden/<name>/expected.txt) with the
# current game, then shows what changed: the diff's summary and its first
# lines. Read them before committing: a replay should change only where
# play was meant to change.
#
#   tools/record-golden.sh [name...]     (no names: every replay)
#
# BUILD_DIR (default build) is the build folder; tidewake-sim is built there
# first if needed.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
golden="$root/tests/golden"
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" --target tidewake-sim -j2 >/dev/null
sim="$build/tidewake-sim"

if [ "$#" -eq 0 ]; then
  set --
  for dir in "$golden"/*/; do set -- "$@" "$(basename "$dir")"; done
fi
for name in "$@"; do
  dir="$golden/$name"
  if [ ! -f "$dir/script.txt" ] || [ ! -f "$dir/args" ]; then
    echo "record-golden: $name: no $dir/script.txt and args" >&2
    exit 2
  fi
  # shellcheck disable=SC2046
  QT_QPA_PLATFORM=offscreen "$sim" $(cat "$dir/args") --script "$dir/script.txt" --changes "$dir/expected.txt"
  echo "recorded $name ($(wc -c <"$dir/expected.txt") bytes)"
done

cd "$root"
git add -N tests/golden
git --no-pager diff --stat -- tests/golden
git --no-pager diff --no-color -- 'tests/golden/*/expected.txt' | head -n 60
