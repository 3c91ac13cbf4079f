#!/usr/bin/env bash
# The in-window CPU report for two builds of the game, run by turns: on a
# virtual machine one reading wanders by about a point from the next, so a
# single reading of each build says little.
#   tools/cpu_compare.sh BINARY_A BINARY_B [ROUNDS] [SIZE]
# SIZE is one of the report's: 1x (the default), 2x or "full screen 4K".
# Each binary plays with the music folder beside it, as in its build folder.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
[ $# -ge 2 ] || { sed -n '2,7p' "$0"; exit 2; }
a="$1" b="$2" rounds="${3:-3}" size="${4:-1x}"
for bin in "$a" "$b"; do
  [ -x "$bin" ] || { echo "not a program: $bin"; exit 2; }
done
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
for round in $(seq "$rounds"); do
  for bin in "$a" "$b"; do
    line="$(TIDEWAKE_CPU_ONLY="$size" TIDEWAKE_CPU_FLOOR=0 /usr/bin/python3 "$root/tests/window/suite.py" "$bin" "$out/$round" --cpu |
      grep -E "of a core|not measured" || true)"
    echo "round $round  $bin: $(echo "${line:-no reading}" | sed -E 's/^ +//; s/ {2,}/  /g')"
  done
done
