#!/usr/bin/env bash
# Builds the .deb from the build folder with CPack and checks what it holds
# and what it depends on.
#   deb_test.sh BUILD_DIR APP_ID OUTDIR
set -euo pipefail
build="$1" id="$2" out="$3"
rm -rf "$out"
mkdir -p "$out"
fail() { echo "FAIL: $*"; exit 1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 \
  || { cat "$out/cpack.log"; fail "cpack"; }
debs=("$out"/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made ${#debs[@]} packages"
deb="${debs[0]}"
echo "built ${deb##*/} ($(du -k "$deb" | cut -f1) KiB)"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = tidewake ] || fail "package name $(field Package)"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "architecture $(field Architecture)"
[ "$(field Section)" = games ] || fail "section $(field Section)"
depends=$(field Depends)
echo "Depends: $depends"
names=$(sed 's/ *([^)]*)//g; s/, */\n/g' <<<"$depends")
for d in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6svg6 libsdl2-mixer-2.0-0 fonts-comic-neue; do
  grep -qxF "$d" <<<"$names" || fail "Depends lacks $d"
done

# Qt's Wayland platform is recommended, so a Wayland desktop runs the game natively.
[ "$(field Recommends)" = qt6-wayland ] || fail "Recommends is '$(field Recommends)', not qt6-wayland"

dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./||' | grep -v '/$' | sort >"$out/contents.txt"
echo "contents:"
sed 's/^/  /' "$out/contents.txt"
expected=(usr/games/tidewake "usr/share/applications/$id.desktop" "usr/share/metainfo/$id.metainfo.xml"
  "usr/share/icons/hicolor/scalable/apps/$id.svg")
for s in 16 24 32 48 64 128 256; do expected+=("usr/share/icons/hicolor/${s}x${s}/apps/$id.png"); done
for f in "$build"/music/*; do expected+=("usr/share/tidewake/music/${f##*/}"); done
expected+=(usr/share/tidewake/pictures.bin usr/share/doc/tidewake/copyright usr/share/doc/tidewake/changelog.gz
  usr/share/man/man6/tidewake.6.gz)
diff <(printf '%s\n' "${expected[@]}" | sort) "$out/contents.txt" \
  || fail "package contents differ from the expected list (< expected, > packaged)"

# The packaged program is stripped of its symbols.
dpkg-deb -x "$deb" "$out/root"
file "$out/root/usr/games/tidewake" | grep -q ', stripped' || fail "the program is not stripped"

# Checked as Debian checks its own packages: no error and no warning.
lintian --fail-on error,warning "$deb" >"$out/lintian.log" 2>&1 || { cat "$out/lintian.log"; fail "lintian"; }
sed 's/^/  lintian: /' "$out/lintian.log"
echo "PASS"
