# A depth charge dropped over the side: the plop of it going in, the splash
# thrown up and the water closing over it.
gen "$W/plop.wav"   synth 0.09 sine 320/900 gain -10 fade q 0.002 0.09 0.05
gen "$W/splash.wav" synth 0.8 whitenoise gain -12 lowpass 3500 highpass 300 \
  fade p 0.008 0.8 0.72
gen "$W/close.wav"  synth 0.3 brownnoise gain -12 bandpass 500 1.5q \
  fade q 0.05 0.3 0.2 gain 2
fx "$W/close.wav" "$W/cl.wav" pad 0.25 0
mix "$W/src.wav" "$W/plop.wav" "$W/splash.wav" "$W/cl.wav"
