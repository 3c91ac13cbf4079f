#!/usr/bin/env bash
# Builds every sound effect and music track of the game from the text
# sources beside this script.  Usage: build.sh OUTDIR [NAME...]
# With names (e.g. "boom T2"), only those files are rebuilt.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
[ "$#" -ge 1 ] || { echo "usage: $0 OUTDIR [NAME...]" >&2; exit 2; }
mkdir -p "$1"
outdir=$(cd "$1" && pwd)
shift

# Repeatable: sox seeds its noise and dither the same way on every run.
export SOX_OPTS="-R -q -V${SOUND_VERBOSE:-1}"

# shellcheck source=lib.sh
source "$here/lib.sh"

for tool in sox abc2midi fluidsynth lame; do
  command -v "$tool" >/dev/null || die "$tool is not installed"
done
[ -r "$SF2" ] || die "soundfont $SF2 not found"
[ -x "$LOUDNESS" ] || die "set TIDEWAKE_LOUDNESS to the loudness tool the build makes"

# Every sound levels.txt lists, by name without its extension.
ALL=$(sounds_in_table | sed 's/\.[a-z0-9]*$//')

work=$(mktemp -d "${TMPDIR:-/tmp}/tidewake-sound.XXXXXX")
trap 'rm -rf "$work"' EXIT

build_effect() {
  local name=$1
  local W="$work/fx-$name"
  mkdir -p "$W"
  ( cd "$here/effects" && source "./$name.sh" ) || die "recipe $name failed"
  [ -s "$W/src.wav" ] || die "recipe $name made no sound"
  if [ "$(class_field "$(class_of "$name.wav")" kind)" = loop ]; then
    finish_loop "$W/src.wav" "$W/out.wav" "$name.wav"
  else
    finish_effect "$W/src.wav" "$W/out.wav" "$name.wav"
  fi
  mv "$W/out.wav" "$outdir/$name.wav"
  rm -rf "$W"
}

build_music() {
  local name=$1
  local W="$work/mus-$name"
  mkdir -p "$W"
  # shellcheck source=music/render.sh
  local mode; mode=$(class_field "$(class_of "$name.mp3")" kind)
  ( source "$here/music/render.sh" && render_tune "$here/music/$name.abc" "$W" "$mode" ) \
    || die "music $name failed"
  mv "$W/out.mp3" "$outdir/$name.mp3"
  rm -rf "$W"
}

want=${*:-$ALL}

# Two at a time: the build machines have two cores.
jobs_running=0
for name in $want; do
  if [ -f "$here/effects/$name.sh" ]; then
    build_effect "$name" &
  elif [ -f "$here/music/$name.abc" ]; then
    build_music "$name" &
  else
    die "no source for $name"
  fi
  jobs_running=$((jobs_running + 1))
  if [ "$jobs_running" -ge 2 ]; then
    wait -n || die "a sound failed to build"
    jobs_running=$((jobs_running - 1))
  fi
done
while [ "$jobs_running" -gt 0 ]; do
  wait -n || die "a sound failed to build"
  jobs_running=$((jobs_running - 1))
done

for name in $want; do
  [ -s "$outdir/$name.wav" ] || [ -s "$outdir/$name.mp3" ] || die "$name missing"
done
