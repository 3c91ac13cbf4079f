# Depth charge going off under water: a hard crack, the blast tearing
# through the water, a falling roar that rolls on, and the spray thrown up
# raining back. The low drop is driven into distortion so that its
# overtones carry the weight on small speakers that cannot play the drop.
gen "$W/crack.wav" synth 0.35 whitenoise gain -6 lowpass 6000 highpass 300 \
  fade l 0.0005 0.35 0.345
gen "$W/blast.wav" synth 1.8 pinknoise gain -6 lowpass 2500 highpass 200 \
  overdrive 14 fade l 0.003 1.8 1.79 gain 2
gen "$W/drop.wav" synth 1.6 sine 120/32 gain -4 overdrive 25 lowpass 1500 \
  fade l 0.002 1.6 1.59 gain -8
gen "$W/roar.wav" synth 2.2 brownnoise gain -8 lowpass 900 highpass 80 \
  fade q 0.02 2.2 2.1 gain -7
gen "$W/spray.wav" synth 1.6 pinknoise gain -12 highpass 1500 lowpass 8000 \
  synth 1.6 brownnoise amod fade h 0.15 1.6 1.3 gain -8
fx "$W/spray.wav" "$W/spray2.wav" pad 0.25 0
mix "$W/m.wav" "$W/crack.wav" "$W/blast.wav" "$W/drop.wav" "$W/roar.wav" "$W/spray2.wav"
fx "$W/m.wav" "$W/src.wav" gain -6 reverb 35 50 70
