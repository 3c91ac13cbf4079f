# Small outboard motor ticking over: about 14 firings a second, each a
# muffled pop through a rattly exhaust. Every tone fits a whole number of
# cycles into the 2 s loop; the noisy parts are crossfaded across the seam.
loop=$((2 * RATE)); xf=$((RATE / 4))
len=$(awk -v s=$((loop + xf)) -v r="$RATE" 'BEGIN { printf "%.6f", s / r + 0.01 }')
gen "$W/body.wav" synth "$len" sawtooth 70 synth "$len" brownnoise mix gain -14 \
  synth "$len" exp amod 14 0 0 12 lowpass 700 overdrive 8 gain -6
gen "$W/rattle.wav" synth "$len" whitenoise gain -14 bandpass 2200 1q \
  synth "$len" exp amod 14 0 30 8 gain -10
gen "$W/hum.wav" synth "$len" sine 42 gain -22
mix "$W/m.wav" "$W/body.wav" "$W/rattle.wav" "$W/hum.wav"
make_loop "$W/m.wav" "$W/src.wav" "$loop" "$xf" t
