#!/usr/bin/env bash
# Starts the real program on a virtual display with a silent audio driver,
# clicks NEW GAME and checks that the game window shows its play field.
# Also reports how much processor time a running trip takes.
#   end_to_end.sh PATH/TO/tidewake OUTDIR
set -euo pipefail
game="$1"
out="$2"
mkdir -p "$out"
display=":$((90 + RANDOM % 400))"
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >"$out/xvfb.log" 2>&1 &
xvfb=$!
pid=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
}
trap cleanup EXIT
export DISPLAY="$display"
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done 2>/dev/null || true
sleep 0.5

SDL_AUDIODRIVER=dummy TIDEWAKE_REPORT_STARTUP=1 "$game" >"$out/game.log" 2>&1 &
pid=$!

fail() { echo "FAIL: $*"; cat "$out/game.log"; exit 1; }

splash=$(timeout 20 xdotool search --sync --onlyvisible --name '^TIDEWAKE$' | head -n1) || fail "no title screen"
sleep 1
import -window root "$out/title.png"
eval "$(xdotool getwindowgeometry --shell "$splash")"
[ "$WIDTH" -eq 369 ] && [ "$HEIGHT" -eq 346 ] || fail "title screen is ${WIDTH}x${HEIGHT}, not 369x346"
echo "title screen shown at ${X},${Y}"

# NEW GAME is the button at (48, 200), 121 x 57.
xdotool mousemove --window "$splash" 108 228 click 1
form1=$(timeout 20 xdotool search --sync --onlyvisible --name '^TIDEWAKE v1.2$' | head -n1) || fail "no game window after NEW GAME"
sleep 3
import -window root "$out/game.png"
eval "$(xdotool getwindowgeometry --shell "$form1")"
echo "game window ${WIDTH}x${HEIGHT} at ${X},${Y}"
[ "$WIDTH" -eq 788 ] && [ "$HEIGHT" -eq 551 ] || fail "game window is ${WIDTH}x${HEIGHT}, not 788x551"

# The play field sits at (8, 8): sky near its top, deep sea near its bottom,
# and the navy window around it.
pixel() { convert "$out/game.png" -format "%[fx:int(255*r)],%[fx:int(255*g)],%[fx:int(255*b)]" -crop "1x1+$1+$2" info:; }
sky=$(pixel $((X + 8 + 20)) $((Y + 8 + 20)))
sea=$(pixel $((X + 8 + 600)) $((Y + 8 + 300)))
frame=$(pixel $((X + 4)) $((Y + 300)))
echo "sky $sky, sea $sea, window $frame"
[ "$frame" = "0,0,128" ] || fail "the game window is not navy around the play field"
[ "$sky" != "$sea" ] || fail "the play field is one flat colour"
IFS=, read -r sr sg sb <<<"$sky"
IFS=, read -r er eg eb <<<"$sea"
[ "$sb" -gt 150 ] || fail "no sky at the top of the play field ($sky)"
[ $((er + eg)) -lt $((sr + sg)) ] || fail "the sea is not darker than the sky"

# Processor time over five seconds of a running trip (the frame loop sleeps between frames).
ticks=$(getconf CLK_TCK)
t0=$(awk '{print $14 + $15}' "/proc/$pid/stat")
sleep 5
t1=$(awk '{print $14 + $15}' "/proc/$pid/stat")
cpu=$(( (t1 - t0) * 100 / (ticks * 5) ))
echo "processor time while a trip runs: ${cpu}% of one core"
[ "$cpu" -lt 50 ] || fail "the game keeps the processor busy (${cpu}%)"
grep -h 'title screen after' "$out/game.log" || true
kill -0 "$pid" || fail "the game ended by itself"
kill "$pid"; wait "$pid" 2>/dev/null || true

# Without its music folder the game still starts and plays, silently.
mkdir -p "$out/nomusic"
cp "$game" "$out/nomusic/tidewake"
rm -rf "$out/nomusic/music"
SDL_AUDIODRIVER=dummy "$out/nomusic/tidewake" >"$out/game.log" 2>&1 &
pid=$!
splash=$(timeout 20 xdotool search --sync --onlyvisible --name '^TIDEWAKE$' | head -n1) || fail "no title screen without music"
sleep 0.5
xdotool mousemove --window "$splash" 108 228 click 1
timeout 20 xdotool search --sync --onlyvisible --name '^TIDEWAKE v1.2$' >/dev/null || fail "no game window without music"
sleep 2
kill -0 "$pid" || fail "the game ended without its music folder"
kill "$pid"; wait "$pid" 2>/dev/null || true

# A sound file that never ends (a link to an endless device, a pipe) is a
# failed load: the title screen still comes up at once.
mkdir -p "$out/oddmusic"
cp "$game" "$out/oddmusic/tidewake"
rm -rf "$out/oddmusic/music"
cp -r "$(dirname "$game")/music" "$out/oddmusic/music"
ln -sf /dev/zero "$out/oddmusic/music/sea.wav"
rm -f "$out/oddmusic/music/boom.wav"
mkfifo "$out/oddmusic/music/boom.wav"
SDL_AUDIODRIVER=dummy "$out/oddmusic/tidewake" >"$out/game.log" 2>&1 &
pid=$!
timeout 20 xdotool search --sync --onlyvisible --name '^TIDEWAKE$' >/dev/null || fail "no title screen with endless sound files"
echo "PASS"
