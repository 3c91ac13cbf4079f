# A fish hooked: a wet smack, the thud of the body and a squelch as the
# barb bites. The thud is driven a little so its overtones carry on small
# speakers, and the squelch runs on long enough to be heard as wet.
gen "$W/smack.wav"  synth 0.06 pinknoise gain -10 bandpass 1300 0.8q \
  fade l 0.001 0.06 0.055
gen "$W/thud.wav"   synth 0.18 sine 190/70 gain -8 overdrive 12 lowpass 1200 \
  fade l 0.002 0.18 0.17 gain -6
gen "$W/squelch.wav" synth 0.28 brownnoise gain -10 bandpass 650 1.5q \
  tremolo 31 80 fade h 0.02 0.28 0.2 gain 2
fx "$W/squelch.wav" "$W/sq.wav" pad 0.03 0
mix "$W/src.wav" "$W/smack.wav" "$W/thud.wav" "$W/sq.wav"
