# Basic harpoon gun: the spring lets go (a short pluck and click) and the
# line hisses out after the harpoon.
gen "$W/click.wav" synth 0.03 whitenoise gain -12 highpass 2500 fade q 0 0.03 0.028
gen "$W/twang.wav" synth 0.35 pluck A3 0 0 60 gain -14 fade q 0 0.35 0.2
gen "$W/hiss.wav"  synth 0.32 pinknoise gain -12 highpass 1200 lowpass 6000 \
  fade q 0.01 0.32 0.28 gain -4
mix "$W/src.wav" "$W/click.wav" "$W/twang.wav" "$W/hiss.wav"
