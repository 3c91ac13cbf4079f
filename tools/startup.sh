#!/bin/bash
# Times the real program from main() to its title screen on the screen
# (TIDEWAKE_REPORT_STARTUP), on a virtual display with the silent audio
# driver, RUNS times; prints every reading and the median.
#   tools/startup.sh [BINARY] [RUNS]
set -euo pipefail
binary=${1:-build/tidewake}
runs=${2:-10}
log=$(mktemp)
number=$(mktemp)
# A display of its own: the server picks a free number and writes it out.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$number" >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; rm -f "$log" "$number"' EXIT
for _ in $(seq 50); do [ -s "$number" ] && break; sleep 0.1; done
[ -s "$number" ] || { echo "startup.sh: Xvfb did not start" >&2; exit 1; }
display=:$(head -n1 "$number")
readings=()
for _ in $(seq "$runs"); do
  : >"$log"
  DISPLAY=$display SDL_AUDIODRIVER=dummy QT_QPA_PLATFORM=xcb TIDEWAKE_REPORT_STARTUP=1 "$binary" 2>"$log" &
  game=$!
  for _ in $(seq 100); do grep -q "title screen after" "$log" && break; sleep 0.1; done
  ms=$(grep -o "title screen after [0-9]*" "$log" | grep -o "[0-9]*$" || true)
  if kill "$game" 2>/dev/null; then
    wait "$game" 2>/dev/null || true
  else
    status=0
    wait "$game" || status=$?
    echo "startup.sh: $binary ended by itself, status $status" >&2
    cat "$log" >&2
    exit 1
  fi
  [ -n "$ms" ] || { echo "startup.sh: no start-up reading from $binary" >&2; cat "$log" >&2; exit 1; }
  readings+=("$ms")
done
sorted=$(printf '%s\n' "${readings[@]}" | sort -n)
echo "start-up to the title screen, ms: $(echo $sorted)"
echo "median: $(printf '%s\n' $sorted | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}') ms"
