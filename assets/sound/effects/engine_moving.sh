# The same outboard under way: the firings run together into a steady purr
# at about 46 a second, softened so it sits under the music, with the prop
# wash hissing behind. As with the idle loop, tones repeat exactly in 2 s
# and the noise is crossfaded at the seam.
loop=$((2 * RATE)); xf=$((RATE / 4))
len=$(awk -v s=$((loop + xf)) -v r="$RATE" 'BEGIN { printf "%.6f", s / r + 0.01 }')
gen "$W/body.wav" synth "$len" sawtooth 92 synth "$len" brownnoise mix gain -14 \
  synth "$len" exp amod 46 0 0 30 overdrive 6 bandpass 500 0.8q gain -2
gen "$W/buzz.wav" synth "$len" triangle 184 gain -18 lowpass 1200 \
  tremolo 6 20 gain -8
gen "$W/wash.wav" synth "$len" pinknoise gain -12 highpass 700 lowpass 5000 \
  tremolo 1.5 30 gain -8
mix "$W/m.wav" "$W/body.wav" "$W/buzz.wav" "$W/wash.wav"
make_loop "$W/m.wav" "$W/src.wav" "$loop" "$xf" t
