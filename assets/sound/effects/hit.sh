# A fish hooked: a wet smack, the thud of the body and a short squelch.
gen "$W/smack.wav"  synth 0.06 pinknoise gain -12 bandpass 1300 0.8q \
  fade p 0.001 0.06 0.055
gen "$W/thud.wav"   synth 0.18 sine 140/60 gain -8 fade p 0.002 0.18 0.16
gen "$W/squelch.wav" synth 0.16 brownnoise gain -10 bandpass 450 2q \
  tremolo 38 70 fade q 0.01 0.16 0.12 gain -4
fx "$W/squelch.wav" "$W/sq.wav" pad 0.04 0
mix "$W/src.wav" "$W/smack.wav" "$W/thud.wav" "$W/sq.wav"
