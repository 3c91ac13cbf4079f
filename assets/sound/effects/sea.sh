# Open sea round the boat: small waves slapping and breaking, their foam
# fizzing as it washes back, over a soft swell. Each layer swells at its own
# pace (3, 2 and 1.2 waves in the 6 s loop, so the pattern only comes round
# once a loop), the foam crackles at random, and the noise is crossfaded
# across the seam, so it loops cleanly and its repeat is hard to pick out.
loop=$((6 * RATE)); xf=$((RATE * 6 / 5))
len=$(awk -v s=$((loop + xf)) -v r="$RATE" 'BEGIN { printf "%.6f", s / r + 0.01 }')
gen "$W/wash.wav"  synth "$len" pinknoise gain -12 highpass 250 lowpass 2500 \
  tremolo 0.5 60 gain -2
gen "$W/break.wav" synth "$len" pinknoise gain -12 highpass 900 lowpass 6000 \
  tremolo 0.333333 80 gain -4
gen "$W/foam.wav"  synth "$len" whitenoise gain -12 highpass 2500 lowpass 10000 \
  synth "$len" brownnoise amod tremolo 0.333333 70 gain -6
gen "$W/swell.wav" synth "$len" brownnoise gain -12 lowpass 400 highpass 60 \
  tremolo 0.2 60 gain -2
mix "$W/m.wav" "$W/wash.wav" "$W/break.wav" "$W/foam.wav" "$W/swell.wav"
make_loop "$W/m.wav" "$W/src.wav" "$loop" "$xf" q
