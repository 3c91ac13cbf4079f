# Electric shock: a harsh buzzing arc that crackles and spits, then snaps off.
gen "$W/arc.wav" synth 0.7 square 100 synth 0.7 sawtooth mix 151 gain -14 \
  synth 0.7 square amod 33 0 0 30 overdrive 20 highpass 200 gain -6 \
  fade t 0.005 0.7 0.1
gen "$W/crackle.wav" synth 0.7 whitenoise gain -12 highpass 2500 \
  synth 0.7 square amod 61 0 0 12 gain -4 fade t 0 0.7 0.1
gen "$W/snap.wav" synth 0.03 whitenoise gain -20 fade p 0 0.03 0.028
mix "$W/src.wav" "$W/arc.wav" "$W/crackle.wav" "$W/snap.wav"
