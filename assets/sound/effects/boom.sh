# Depth charge going off under water: a sub-bass drop, a low rumble that
# rolls on, and the muffled crack of the blast itself.
gen "$W/drop.wav"   synth 1.6 sine 95/28 gain -10 fade p 0.004 1.6 1.5
gen "$W/rumble.wav" synth 2.0 brownnoise gain -12 lowpass 160 lowpass 220 \
  fade p 0.01 2.0 1.85 gain 8
gen "$W/crack.wav"  synth 0.35 whitenoise gain -12 lowpass 1400 overdrive 20 \
  fade p 0.001 0.35 0.33 gain -10
mix "$W/m.wav" "$W/drop.wav" "$W/rumble.wav" "$W/crack.wav"
fx "$W/m.wav" "$W/src.wav" overdrive 6 lowpass 2500 gain -6 reverb 40 50 60
