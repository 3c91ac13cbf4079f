# Small outboard motor ticking over: about 14 firings a second, each a
# throaty pop through the exhaust, with the valves clattering on top and a
# low hum under it. The pops are shaped in the midrange, where small
# speakers still play them. Every tone fits a whole number of cycles into
# the 2 s loop; the noisy parts are crossfaded across the seam.
loop=$((2 * RATE)); xf=$((RATE / 4))
len=$(awk -v s=$((loop + xf)) -v r="$RATE" 'BEGIN { printf "%.6f", s / r + 0.01 }')
gen "$W/pops.wav" synth "$len" sawtooth 70 synth "$len" brownnoise mix gain -14 \
  synth "$len" exp amod 14 0 0 10 overdrive 14 bandpass 420 0.9q gain 2
gen "$W/clatter.wav" synth "$len" whitenoise gain -14 bandpass 2400 1.5q \
  synth "$len" exp amod 28 0 30 6 gain 0
gen "$W/hum.wav" synth "$len" sawtooth 42 gain -26 lowpass 250
mix "$W/m.wav" "$W/pops.wav" "$W/clatter.wav" "$W/hum.wav"
make_loop "$W/m.wav" "$W/src.wav" "$loop" "$xf" t
