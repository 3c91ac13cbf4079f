# Shared helpers for the sound recipes. Sourced by build.sh, never run alone.
#
# Everything in between is 32-bit float WAV at 44.1 kHz so that mixing and
# gain never clip; only the finished files are 16-bit.

RATE=44100
F32=(-e floating-point -b 32)
SF2=${TIDEWAKE_SF2:-/usr/share/sounds/sf2/TimGM6mb.sf2}

# Loudness targets. Effects are matched on their loudest 200 ms (so a short
# clunk and a long applause feel equally loud); music is matched on its
# overall RMS and sits about 6 dB under the effects.
FX_TARGET_DB=-14
MUSIC_TARGET_DB=-21
PEAK_CEILING_DB=-1.0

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

# loudest_db FILE: the loudest RMS over any 200 ms stretch (10 ms steps),
# in dBFS, channels averaged; for sounds shorter than that, their RMS.
loudest_db() {
  sox "$1" -c 1 -t dat - | awk -v r="$RATE" '
    /^;/ { next }
    { n++; s[n] = $2 * $2 }
    END {
      w = int(r / 5); h = int(r / 100); if (w > n) w = n;
      best = 0; sum = 0;
      for (i = 1; i <= w; i++) sum += s[i];
      best = sum;
      for (i = w + 1; i <= n; i++) {
        sum += s[i] - s[i - w];
        if ((i - w) % h == 0 && sum > best) best = sum;
      }
      if (best <= 0) { print "-inf"; exit }
      printf "%.2f\n", 10 * log(best / w) / log(10);
    }'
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

# level_to IN OUT TARGET_DB: gain IN so that its loudest 200 ms reach
# TARGET_DB with peaks kept under the ceiling. sox works in
# fixed point inside, so nothing may pass 0 dBFS on the way: the sound is
# first brought to a low peak, a look-ahead limiter shaves off (at most 6 dB
# of) whatever peaks would break the ceiling, and only then is the gain set.
level_to() {
  local in=$1 out=$2 target=$3
  local d; d=$(mktemp -d "${out%/*}/lvl.XXXX")
  local now over thr gain pk
  fx "$in" "$d/a.wav" gain -n -12
  now=$(loudest_db "$d/a.wav")
  [ -n "$now" ] && [ "$now" != "-inf" ] || die "level_to: $in is silent"
  over=$(awk -v t="$target" -v n="$now" -v c="$PEAK_CEILING_DB" \
    'BEGIN { o = (-12 + t - n) - c; if (o > 6) o = 6; printf "%.2f", o }')
  if awk -v o="$over" 'BEGIN { exit !(o > 0.2) }'; then
    thr=$(awk -v o="$over" 'BEGIN { printf "%.2f", -12.5 - o }')
    fx "$d/a.wav" "$d/l.wav" \
      compand 0.0005,0.06 "-90,-90,$thr,$thr,-12,$(awk -v t="$thr" 'BEGIN{print t+0.4}')" 0 -90 0.0015
    # compand delays by its look-ahead; drop that so the sound starts at once
    fx "$d/l.wav" "$d/a.wav" trim 66s
    now=$(loudest_db "$d/a.wav")
  fi
  pk=$(stat_db "$d/a.wav" "Pk lev dB")
  gain=$(awk -v t="$target" -v n="$now" -v p="$pk" -v c="$PEAK_CEILING_DB" \
    'BEGIN { g = t - n; if (p + g > c - 0.1) g = c - 0.1 - p; printf "%.3f", g }')
  fx "$d/a.wav" "$out" gain "$gain"
  rm -rf "$d"
}

# finish_effect IN OUT: a one-shot effect ready to ship. Leading silence is
# cut so it sounds the moment it is played, the tail is cut where it has died
# away and given a short fade so it never ends on a click.
finish_effect() {
  local in=$1 out=$2
  local d; d=$(mktemp -d "${out%/*}/fin.XXXX")
  fx "$in" "$d/s.wav" silence 1 1s -50d reverse silence 1 1s -60d reverse
  fx "$d/s.wav" "$d/t.wav" fade t 0.002 -0 0.012
  level_to "$d/t.wav" "$d/n.wav" "$FX_TARGET_DB"
  sox "$d/n.wav" -r "$RATE" -b 16 -e signed-integer "$out"
  rm -rf "$d"
}

# finish_loop IN OUT: a looping effect; nothing is trimmed or faded, only the
# level is set (a constant gain keeps the seam intact).
finish_loop() {
  local in=$1 out=$2
  local d; d=$(mktemp -d "${out%/*}/finl.XXXX")
  local now pk gain
  fx "$in" "$d/a.wav" gain -n -12
  now=$(loudest_db "$d/a.wav")
  pk=$(stat_db "$d/a.wav" "Pk lev dB")
  gain=$(awk -v t="$FX_TARGET_DB" -v n="$now" -v p="$pk" -v c="$PEAK_CEILING_DB" \
    'BEGIN { g = t - n; if (p + g > c - 0.1) g = c - 0.1 - p; printf "%.3f", g }')
  fx "$d/a.wav" "$d/g.wav" gain "$gain"
  sox "$d/g.wav" -r "$RATE" -b 16 -e signed-integer "$out"
  rm -rf "$d"
}
