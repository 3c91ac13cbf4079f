# Renders one tune (sourced by build.sh after lib.sh).
#
# render_tune ABC WORKDIR loop|once  ->  WORKDIR/out.mp3
#
# A looping track is rendered once through. The audio past the tune's last
# bar (notes still ringing, the reverb tail) is laid back over its opening,
# which is exactly what the second time round sounds like, and the file is
# cut at the tune's length: so the end flows into the start with no gap and
# no click. The tune's length comes from the MIDI file itself (whole bars
# at its one tempo), to the sample.

# tune_samples MIDI: length of the tune in whole bars, in samples.
tune_samples() {
  mftext "$1" | awk -v r="$RATE" '
    /^Header/ { split($0, h, "division="); div = h[2] + 0 }
    /Tempo, microseconds-per-MIDI-quarter-note=/ {
      split($0, t, "="); us = t[3] + 0; tempos++
    }
    /Time signature=/ {
      match($0, /signature=[0-9]+\/[0-9]+/)
      split(substr($0, RSTART + 10, RLENGTH - 10), s, "/"); num = s[1]; den = s[2]
    }
    /end of track/ { split($1, e, "="); if (e[2] + 0 > end) end = e[2] + 0 }
    END {
      if (tempos != 1 || div == 0 || den == 0) { print "bad"; exit }
      tpb = num * (4 / den) * div;
      bars = int(end / tpb + 0.5);
      printf "%d\n", bars * tpb * us / div / 1e6 * r + 0.5;
    }'
}

render_tune() {
  local abc=$1 W=$2 mode=$3
  render_abc "$abc" "$W/raw.wav" 0.5
  local n; n=$(tune_samples "${W}/raw.mid")
  [ "$n" != bad ] || die "cannot time $abc (one tempo and a metre are needed)"
  local got; got=$(samples_of "$W/raw.wav")
  if [ "$mode" = loop ]; then
    [ "$got" -gt "$n" ] || die "$abc rendered shorter than the tune"
    fx "$W/raw.wav" "$W/head.wav" trim 0s "${n}s"
    fx "$W/raw.wav" "$W/tail.wav" trim "${n}s"
    mix "$W/shaped.wav" "$W/head.wav" "$W/tail.wav"
  else
    fx "$W/raw.wav" "$W/s.wav" silence 1 1s -50d reverse silence 1 1s -60d reverse
    fx "$W/s.wav" "$W/shaped.wav" fade t 0.002 -0 0.5
  fi
  # mp3 encoding lets the peaks grow a little: keep a full dB in hand
  level_to "$W/shaped.wav" "$W/level.wav" "$(basename "$abc" .abc).mp3" 1.0
  sox "$W/level.wav" -b 16 -e signed-integer "$W/final.wav"
  # LAME writes its encoder delay and padding into the file's info tag, so a
  # gapless decoder (mpg123, as SDL_mixer uses) gives back exactly n samples.
  lame --quiet -V 4 --noreplaygain "$W/final.wav" "$W/out.mp3" \
    || die "lame failed on $abc"
}
