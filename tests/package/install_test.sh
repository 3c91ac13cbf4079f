#!/usr/bin/env bash
# Installs the game into a fresh prefix and checks it the way a desktop sees
# it: exactly the expected files, a valid desktop entry and AppStream file,
# icons of the sizes they claim, and a program that starts from the menu's
# command line in any folder and finds its music, even after the whole
# prefix has been moved.
#   install_test.sh BUILD_DIR APP_ID OUTDIR
set -euo pipefail

# The window check runs inside xvfb-run: start the menu entry's command,
# wait for the title screen, report what the game printed.
if [ "${1:-}" = "--start-on-display" ]; then
  prefix="$2" log="$3" exec_cmd="$4"
  cd /
  PATH="$prefix/bin:$PATH" SDL_AUDIODRIVER=dummy QT_QPA_PLATFORM=xcb TIDEWAKE_REPORT_STARTUP=1 \
    $exec_cmd >"$log" 2>&1 &
  pid=$!
  shown=0
  timeout 20 xdotool search --sync --onlyvisible --name '^TIDEWAKE$' >/dev/null && shown=1
  sleep 0.5
  kill -0 "$pid" 2>/dev/null && kill "$pid"
  wait "$pid" 2>/dev/null || true
  [ "$shown" = 1 ]
  exit
fi

build="$1" id="$2" out="$3"
rm -rf "$out"
mkdir -p "$out"
prefix="$out/prefix"
fail() { echo "FAIL: $*"; exit 1; }

cmake --install "$build" --prefix "$prefix" >"$out/install.log" || { cat "$out/install.log"; fail "cmake --install"; }

sizes=(16 24 32 48 64 128 256)
expected=(bin/tidewake "share/applications/$id.desktop" "share/metainfo/$id.metainfo.xml"
  "share/icons/hicolor/scalable/apps/$id.svg")
for s in "${sizes[@]}"; do expected+=("share/icons/hicolor/${s}x${s}/apps/$id.png"); done
for f in "$build"/music/*; do expected+=("share/tidewake/music/${f##*/}"); done
expected+=(share/tidewake/pictures.bin share/doc/tidewake/copyright share/doc/tidewake/changelog.gz
  share/man/man6/tidewake.6.gz)
[ -e "$build/music/T1.mp3" ] || fail "the build made no music to install"
diff <(printf '%s\n' "${expected[@]}" | sort) <(cd "$prefix" && find . -type f -printf '%P\n' | sort) \
  || fail "installed files differ from the expected list (< expected, > installed)"
echo "installed $(find "$prefix" -type f | wc -l) files into $prefix"
[ -x "$prefix/bin/tidewake" ] || fail "the program is not executable"

for s in "${sizes[@]}"; do
  got=$(identify -format '%wx%h' "$prefix/share/icons/hicolor/${s}x${s}/apps/$id.png")
  [ "$got" = "${s}x${s}" ] || fail "the ${s}x${s} icon is $got"
done
# The scalable icon is square.
svg_root=$(tr '\n' ' ' <"$prefix/share/icons/hicolor/scalable/apps/$id.svg" | grep -o '<svg [^>]*>')
svg_w=$(sed -n 's/.* width="\([0-9.]*\)".*/\1/p' <<<"$svg_root")
svg_h=$(sed -n 's/.* height="\([0-9.]*\)".*/\1/p' <<<"$svg_root")
[ -n "$svg_w" ] && [ "$svg_w" = "$svg_h" ] || fail "the scalable icon is not square ($svg_root)"

desktop="$prefix/share/applications/$id.desktop"
desktop-file-validate "$desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net --strict "$prefix/share/metainfo/$id.metainfo.xml" || fail "appstreamcli validate"
grep -qx "Icon=$id" "$desktop" || fail "the desktop entry names another icon"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$prefix/share/metainfo/$id.metainfo.xml" \
  || fail "the AppStream file launches another desktop entry"

# Started the way the menu starts it: its Exec line, found on the PATH, from /.
exec_cmd=$(sed -n 's/^Exec=//p' "$desktop")
xvfb-run -a -n $((500 + RANDOM % 400)) -s "-screen 0 1024x768x24 -nolisten tcp" "$0" --start-on-display "$prefix" "$out/menu.log" "$exec_cmd" \
  || { cat "$out/menu.log"; fail "no title screen from the menu's command \"$exec_cmd\""; }
grep -qx "tidewake: data from $prefix/share/tidewake" "$out/menu.log" \
  || { cat "$out/menu.log"; fail "the installed game did not find its music in $prefix/share/tidewake"; }
! grep -q 'drawing them from the artwork' "$out/menu.log" \
  || { cat "$out/menu.log"; fail "the installed game did not load its prepared pictures"; }
echo "started from the menu's command: $(grep 'title screen after' "$out/menu.log")"

# The whole prefix moved elsewhere: it still finds its own music.
moved="$out/moved"
mv "$prefix" "$moved"
(cd / && exec env SDL_AUDIODRIVER=dummy QT_QPA_PLATFORM=offscreen TIDEWAKE_REPORT_STARTUP=1 \
  "$moved/bin/tidewake" >"$out/moved.log" 2>&1) &
pid=$!
for _ in $(seq 100); do grep -q 'title screen after' "$out/moved.log" && break; sleep 0.1; done
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
grep -qx "tidewake: data from $moved/share/tidewake" "$out/moved.log" \
  || { cat "$out/moved.log"; fail "the moved game did not find its music in $moved/share/tidewake"; }
! grep -q 'drawing them from the artwork' "$out/moved.log" \
  || { cat "$out/moved.log"; fail "the moved game did not load its prepared pictures"; }
echo "PASS"
