#!/usr/bin/env bash
# Tries the .deb on a clean Debian 12 system: a fresh debootstrap root (made
# once, then copied for each try), where apt installs the package with its
# dependencies from Debian's archive, every library the program and its
# window plugin need is checked present, and the menu entry's command starts
# the game on a virtual display. Needs root and network.
#   tools/try-deb.sh PATH/TO/tidewake_*.deb [WORKDIR]
set -euo pipefail
deb="$(realpath "$1")"
work="${2:-/tmp/tidewake-try-deb}"
mirror=http://deb.debian.org/debian
[ "$(id -u)" -eq 0 ] || { echo "try-deb: run as root (debootstrap and chroot)"; exit 2; }
command -v debootstrap >/dev/null || { echo "try-deb: needs debootstrap (apt-get install debootstrap)"; exit 2; }

pristine="$work/bookworm"
if [ ! -x "$pristine/usr/bin/apt-get" ]; then
  echo "== debootstrap bookworm into $pristine"
  debootstrap --variant=minbase bookworm "$pristine" "$mirror"
fi
root="$work/try"
rm -rf "$root"
cp -a "$pristine" "$root"
cleanup() {
  for m in dev/pts dev proc sys; do umount -l "$root/$m" 2>/dev/null || true; done
}
trap cleanup EXIT
mount -t proc proc "$root/proc"
mount -t sysfs sys "$root/sys"
mount --bind /dev "$root/dev"
mount --bind /dev/pts "$root/dev/pts"
cp /etc/resolv.conf "$root/etc/resolv.conf"
cp "$deb" "$root/tmp/"
name="${deb##*/}"

in_root() { chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root DEBIAN_FRONTEND=noninteractive "$@"; }

echo "== apt install ./$name"
in_root apt-get update -q
in_root apt-get install -y -q "/tmp/$name"
echo "== what it installed"
in_root dpkg -L tidewake | grep -v '/music/' | while read -r f; do
  if [ -f "$root$f" ]; then echo "  $f"; fi
done
echo "  + $(in_root dpkg -L tidewake | grep -c '/music/.') sound and music files in /usr/share/tidewake/music"
echo "== libraries of the program and its window plugin"
plugin=$(cd "$root" && ls usr/lib/*/qt6/plugins/platforms/libqxcb.so)
missing=$(in_root ldd /usr/games/tidewake "/$plugin" | grep 'not found' || true)
[ -z "$missing" ] || { echo "FAIL: missing libraries:"; echo "$missing"; exit 1; }
echo "  all found"
in_root fc-list | grep -q 'Comic Neue' || { echo "FAIL: the game's font is not installed"; exit 1; }

echo "== start the menu entry's command on a virtual display"
# The virtual display and the window probe are test tools, installed only
# after the package's own dependencies were checked.
in_root apt-get install -y -q --no-install-recommends xvfb xauth xdotool >/dev/null
exec_cmd=$(sed -n 's/^Exec=//p' "$root"/usr/share/applications/*.desktop)
cat >"$root/tmp/start.sh" <<SCRIPT
cd /root
PATH=/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games SDL_AUDIODRIVER=dummy TIDEWAKE_REPORT_STARTUP=1 $exec_cmd >/tmp/game.log 2>&1 &
pid=\$!
win=\$(timeout 20 xdotool search --sync --onlyvisible --name '^TIDEWAKE\$' | head -n1)
sleep 1
kill \$pid
[ -n "\$win" ] && echo "title screen window \$win shown"
SCRIPT
in_root xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" sh /tmp/start.sh || { cat "$root/tmp/game.log"; echo "FAIL: no window"; exit 1; }
cat "$root/tmp/game.log"
grep -qx 'tidewake: data from /usr/share/tidewake' "$root/tmp/game.log" || { echo "FAIL: music not found"; exit 1; }
echo "PASS: $name installs with apt on a clean Debian 12 and starts from its menu entry"
