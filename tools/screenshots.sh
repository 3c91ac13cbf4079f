#!/usr/bin/env bash
# Takes the README's screenshots from the real program on a virtual display:
# the title screen, the game window during a trip, and the shop (reached by
# playing trip 1 with a harpoon fired again and again until a trip is won).
#   tools/screenshots.sh [BUILD_DIR] [OUT_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
out="${2:-docs}"
mkdir -p "$out"
display=":$((500 + RANDOM % 400))"
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
pid=""
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; kill $xvfb 2>/dev/null' EXIT
export DISPLAY="$display"
sleep 1
SDL_AUDIODRIVER=dummy "$build/tidewake" >/dev/null 2>&1 &
pid=$!

shot() {  # window-id file
  eval "$(xdotool getwindowgeometry --shell "$1")"
  import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$2"
}
visible_window() {  # width height
  for w in $(xdotool search --onlyvisible --name 'TIDEWAKE' 2>/dev/null); do
    eval "$(xdotool getwindowgeometry --shell "$w")"
    if [ "$WIDTH" -eq "$1" ] && [ "$HEIGHT" -eq "$2" ]; then echo "$w"; return 0; fi
  done
  return 1
}

splash=$(timeout 20 xdotool search --sync --onlyvisible --name '^TIDEWAKE$' | head -n1)
sleep 1
shot "$splash" "$out/title-screen.png"
xdotool mousemove --window "$splash" 108 228 click 1

for attempt in 1 2 3 4 5 6; do
  form1=$(timeout 20 xdotool search --sync --onlyvisible --name '^TIDEWAKE v1.2$' | head -n1)
  xdotool windowfocus --sync "$form1" || true
  sleep 1.6  # the opening banner
  # Fire straight down whenever the harpoon is home, for the whole trip.
  for i in $(seq 330); do
    xdotool keydown space; sleep 0.05; xdotool keyup space; sleep 0.15
    if [ "$attempt" -eq 1 ] && [ "$i" -eq 30 ]; then shot "$form1" "$out/game-window.png"; fi
    splash=$(visible_window 369 270) && break
  done
  for _ in $(seq 60); do splash=$(visible_window 369 270) && break; sleep 0.5; done
  splash=$(visible_window 369 270) || { echo "no screen after the trip"; exit 1; }
  sleep 1
  xdotool mousemove --window "$splash" 108 228 click 1  # GO SHOPPING, or PLAY AGAIN after a lost trip
  sleep 2
  if shop=$(visible_window 800 600); then
    xdotool mousemove --window "$shop" 340 350
    sleep 0.5
    shot "$shop" "$out/shop.png"
    echo "screenshots written to $out"
    exit 0
  fi
  echo "trip lost, playing again"
done
echo "no trip won in six attempts"
exit 1
