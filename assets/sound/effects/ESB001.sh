# The toy space villain on the hook: a slow, menacing breath through a
# mechanical mask. The suit's machinery hums up, air rasps in through a
# grille, a valve clicks, and the breath goes out lower and longer. It
# swells in rather than starting at full blast.
gen "$W/in.wav"  synth 0.85 pinknoise gain -12 bandpass 1400 1.2q \
  synth 0.85 square amod 58 0 0 40 fade h 0.4 0.85 0.3
gen "$W/out.wav" synth 1.15 pinknoise gain -12 bandpass 750 1.4q \
  synth 1.15 square amod 44 0 0 45 fade h 0.2 1.15 0.6 gain 3
gen "$W/click.wav" synth 0.006 whitenoise gain -30 highpass 3000
gen "$W/hum.wav" synth 2.2 sawtooth 55 gain -22 lowpass 300 tremolo 0.9 40 \
  fade q 0.35 2.2 0.5
fx "$W/out.wav" "$W/out2.wav" pad 0.95 0
fx "$W/click.wav" "$W/click2.wav" pad 0.92 0
mix "$W/m.wav" "$W/in.wav" "$W/out2.wav" "$W/click2.wav" "$W/hum.wav"
# brought near full scale here, so that only the true silence before the
# swell is trimmed off when the effect is finished
fx "$W/m.wav" "$W/src.wav" flanger 2 3 0 60 0.5 echo 0.8 0.7 9 0.35 gain -n -6
