# Meteor-steel harpoon: a hard crack, a driven kick (its overtones carry it
# on small speakers), the barrel ringing and a long tearing rush of air and
# line.
gen "$W/crack.wav" synth 0.05 whitenoise gain -12 highpass 1200 overdrive 10 \
  fade q 0 0.05 0.045 gain -6
gen "$W/kick.wav"  synth 0.2 sine 150/55 gain -6 overdrive 14 lowpass 1500 \
  fade q 0.002 0.2 0.17 gain -9
gen "$W/twang.wav" synth 0.7 pluck B2 0 0 80 gain -12 fade q 0 0.7 0.4
gen "$W/ring.wav"  synth 0.6 sine 1870 synth 0.6 sine mix 2915 gain -30 \
  fade q 0.001 0.6 0.58
gen "$W/rush.wav"  synth 0.75 brownnoise gain -12 highpass 700 lowpass 5000 \
  tremolo 23 30 fade q 0.02 0.75 0.6
mix "$W/src.wav" "$W/crack.wav" "$W/kick.wav" "$W/twang.wav" "$W/ring.wav" "$W/rush.wav"
