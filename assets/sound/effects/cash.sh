# Cash register: the drawer lever clacks, the drawer rattles out and the
# bell rings.
gen "$W/clack.wav"  synth 0.012 whitenoise gain -10 bandpass 3000 1q
gen "$W/rattle.wav" synth 0.14 brownnoise gain -12 highpass 400 \
  synth 0.14 square amod 55 0 0 25 fade t 0 0.14 0.08 gain -4
gen "$W/bell.wav" synth 1.0 sine 2093 gain -14 synth 1.0 sine mix 2637 gain -2 \
  synth 1.0 sine mix 5230 gain -2 fade p 0.001 1.0 0.98
fx "$W/bell.wav" "$W/bell2.wav" pad 0.07 0
mix "$W/src.wav" "$W/clack.wav" "$W/rattle.wav" "$W/bell2.wav"
