# Shared helpers for the sound recipes. Sourced by build.sh, never run alone.
#
# Everything in between is 32-bit float WAV at 44.1 kHz so that mixing and
# gain never clip; only the finished files are 16-bit.

RATE=44100
F32=(-e floating-point -b 32)
SF2=${TIDEWAKE_SF2:-/usr/share/sounds/sf2/TimGM6mb.sf2}

# The level of every sound is set in levels.txt beside this script and
# measured by the loudness tool the build makes (EBU R128).
LEVELS="$(dirname "${BASH_SOURCE[0]}")/levels.txt"
LOUDNESS=${TIDEWAKE_LOUDNESS:-}

die() { echo "sound build: $*" >&2; exit 1; }

# gen OUT [channels] -- synth effects...: mono float audio made from nothing.
gen() {
  local out=$1; shift
  sox -n -r "$RATE" -c 1 "${F32[@]}" "$out" "$@"
}

# fx IN OUT effects...: run sox effects on one file, keeping float.
fx() {
  local in=$1 out=$2; shift 2
  sox "$in" "${F32[@]}" "$out" "$@"
}

# mix OUT IN...: sum the inputs at unit gain (sox -m would divide by count).
mix() {
  local out=$1; shift
  local args=() f
  for f in "$@"; do args+=(-v 1 "$f"); done
  if [ "$#" -eq 1 ]; then cp "$1" "$out"; return; fi
  sox -m "${args[@]}" "${F32[@]}" "$out"
}

# cat_audio OUT IN...: play the inputs one after another.
cat_audio() {
  local out=$1; shift
  sox "$@" "${F32[@]}" "$out"
}

# stat_db FILE FIELD: one figure of `sox stats`, overall column.
stat_db() {
  sox "$1" -n stats 2>&1 | awk -v f="$2" '
    index($0, f) == 1 { print $(split(f, a, " ") + 1); exit }'
}

samples_of() { sox --i -s "$1" 2>/dev/null; }

# render_abc ABC OUTWAV [gain]: ABC notation -> MIDI -> General MIDI synth.
# The reverb tail after the last note stays in; callers trim as they need.
render_abc() {
  local abc=$1 out=$2 gain=${3:-0.6}
  local mid=${out%.wav}.mid
  abc2midi "$abc" -o "$mid" -silent >/dev/null || die "abc2midi failed on $abc"
  [ -s "$mid" ] || die "abc2midi wrote nothing for $abc"
  fluidsynth -ni -q -g "$gain" -r "$RATE" -O float -T wav -F "$out" \
    -o synth.reverb.active=1 -o synth.chorus.active=0 \
    "$SF2" "$mid" >/dev/null 2>&1 || die "fluidsynth failed on $abc"
  [ -s "$out" ] || die "fluidsynth wrote nothing for $abc"
}

# make_loop IN OUT LOOP_SAMPLES XFADE_SAMPLES
# IN holds at least LOOP+XFADE samples. The first XFADE samples of the loop
# are a crossfade of IN's head (fading in) with what followed sample LOOP
# (fading out), so the loop's last sample is followed, on wrapping, by the
# very sample that followed it in IN: no jump, no click.
make_loop() {
  local in=$1 out=$2 n=$3 x=$4 shape=${5:-q}
  local d; d=$(mktemp -d "${out%/*}/loop.XXXX")
  [ "$(samples_of "$in")" -ge $((n + x)) ] || die "make_loop: $in too short"
  fx "$in" "$d/head.wav" trim 0s "${x}s" fade "$shape" "${x}s" "${x}s" 0
  fx "$in" "$d/tail.wav" trim "${n}s" "${x}s" fade "$shape" 0 "${x}s" "${x}s"
  fx "$in" "$d/body.wav" trim "${x}s" "$((n - x))s"
  mix "$d/seam.wav" "$d/head.wav" "$d/tail.wav"
  cat_audio "$out" "$d/seam.wav" "$d/body.wav"
  rm -rf "$d"
}

# class_of FILE: the loudness class levels.txt gives a sound file.
class_of() {
  awk -v f="$1" '$1 == "sound" && $2 == f { print $3; found = 1 } END { exit !found }' "$LEVELS" \
    || die "$1 has no line in levels.txt"
}

# class_field CLASS measure|target|play|kind: one column of a class's line.
class_field() {
  awk -v c="$1" -v k="$2" '
    $1 == "class" && $2 == c {
      i = k == "measure" ? 3 : k == "target" ? 4 : k == "play" ? 5 : 6
      print $i; found = 1
    }
    END { exit !found }' "$LEVELS" || die "levels.txt has no class $1"
}

# table_value KEY: a single setting of levels.txt (tolerance, ceiling).
table_value() {
  awk -v k="$1" '$1 == k { print $2; found = 1 } END { exit !found }' "$LEVELS" \
    || die "levels.txt has no $1"
}

# sounds_in_table: every file levels.txt lists, in its order.
sounds_in_table() { awk '$1 == "sound" { print $2 }' "$LEVELS"; }

# loudness FILE [--loop]: "integrated short-term-max momentary-max true-peak
# high-passed-max", as the player hears the file (stereo, 44.1 kHz).
loudness() {
  local file=$1; shift
  sox "$file" -t f32 -r "$RATE" -c 2 - | "$LOUDNESS" "$@" || die "cannot measure $file"
}

# level_to IN OUT FILE [MARGIN_DB]: gain IN to the loudness levels.txt sets
# for FILE, with its true peak at least MARGIN_DB (default 0.2) under the
# ceiling. sox works in fixed point inside, so nothing may pass 0 dBFS on the
# way: the sound is first brought to a low peak and only then set. Where a
# one-shot sound's peaks stand in the way of its loudness, the loudness
# tool's look-ahead limiter shaves them first, in up to five passes of at
# most 6 dB each (each pass takes a little loudness with the peaks).
# Loops are never limited: a limiter would not treat the seam like the rest.
level_to() {
  local in=$1 out=$2 file=$3 margin=${4:-0.2}
  local cls measure target kind ceiling
  cls=$(class_of "$file")
  measure=$(class_field "$cls" measure)
  target=$(class_field "$cls" target)
  kind=$(class_field "$cls" kind)
  ceiling=$(table_value ceiling)
  local d; d=$(mktemp -d "${out%/*}/lvl.XXXX")
  local flag=() fig now tp over pk thr ch pass
  [ "$kind" = loop ] && flag=(--loop)
  fx "$in" "$d/a.wav" gain -n -12
  for pass in 1 2 3 4 5 6; do
    fig=$(loudness "$d/a.wav" "${flag[@]}")
    now=$(awk -v m="$measure" '{ print m == "I" ? $1 : $3 }' <<<"$fig")
    tp=$(awk '{ print $4 }' <<<"$fig")
    awk -v n="$now" 'BEGIN { exit !(n > -90) }' || die "level_to: $in is silent"
    over=$(awk -v t="$target" -v n="$now" -v p="$tp" -v c="$ceiling" -v m="$margin" \
      'BEGIN { o = p + (t - n) - (c - m) + 0.3; if (o > 6) o = 6; printf "%.2f", o }')
    [ "$kind" = once ] && [ "$pass" -lt 6 ] || break
    awk -v o="$over" 'BEGIN { exit !(o > 0.3) }' || break
    pk=$(stat_db "$d/a.wav" "Pk lev dB")
    thr=$(awk -v p="$pk" -v o="$over" 'BEGIN { printf "%.2f", p - o }')
    ch=$(sox --i -c "$d/a.wav")
    sox "$d/a.wav" -t f32 - | "$LOUDNESS" --limit "$thr" "$ch" \
      | sox -t f32 -r "$RATE" -c "$ch" - "${F32[@]}" "$d/l.wav" || die "cannot limit $in"
    mv "$d/l.wav" "$d/a.wav"
  done
  local gain
  gain=$(awk -v t="$target" -v n="$now" -v p="$tp" -v c="$ceiling" -v m="$margin" \
    'BEGIN { g = t - n; if (p + g > c - m) g = c - m - p; printf "%.3f", g }')
  fx "$d/a.wav" "$out" gain "$gain"
  rm -rf "$d"
}

# finish_effect IN OUT FILE: a one-shot effect ready to ship. Leading silence
# is cut so it sounds the moment it is played, the tail is cut where it has
# died away and given a short fade so it never ends on a click.
finish_effect() {
  local in=$1 out=$2 file=$3
  local d; d=$(mktemp -d "${out%/*}/fin.XXXX")
  fx "$in" "$d/s.wav" silence 1 1s -50d reverse silence 1 1s -60d reverse
  fx "$d/s.wav" "$d/t.wav" fade t 0.002 -0 0.012
  level_to "$d/t.wav" "$d/n.wav" "$file"
  sox "$d/n.wav" -r "$RATE" -b 16 -e signed-integer "$out"
  rm -rf "$d"
}

# finish_loop IN OUT FILE: a looping effect; nothing is trimmed or faded,
# only the level is set (a constant gain keeps the seam intact).
finish_loop() {
  local in=$1 out=$2 file=$3
  local d; d=$(mktemp -d "${out%/*}/finl.XXXX")
  level_to "$in" "$d/g.wav" "$file"
  sox "$d/g.wav" -r "$RATE" -b 16 -e signed-integer "$out"
  rm -rf "$d"
}
