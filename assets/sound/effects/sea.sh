# Open sea under the boat: a deep wash and a brighter hiss of breaking
# crests, both swelling with the waves. The swells are periodic within the
# 6 s loop and the noise is crossfaded across the seam, so it loops cleanly.
loop=$((6 * RATE)); xf=$((RATE * 6 / 5))
len=$(awk -v s=$((loop + xf)) -v r="$RATE" 'BEGIN { printf "%.6f", s / r + 0.01 }')
gen "$W/wash.wav"  synth "$len" brownnoise gain -12 lowpass 420 lowpass 700 \
  tremolo 0.333333 55 gain 4
gen "$W/crest.wav" synth "$len" pinknoise gain -12 highpass 900 lowpass 4500 \
  tremolo 0.5 85 gain -10
gen "$W/surge.wav" synth "$len" pinknoise gain -12 bandpass 300 1.2q \
  tremolo 0.166667 70 gain -4
mix "$W/m.wav" "$W/wash.wav" "$W/crest.wav" "$W/surge.wav"
make_loop "$W/m.wav" "$W/src.wav" "$loop" "$xf" q
