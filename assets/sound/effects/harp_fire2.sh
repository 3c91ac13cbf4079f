# Steel harpoon: a heavier spring, a thump in the stock and a longer rush of
# line through the guides.
gen "$W/click.wav" synth 0.04 whitenoise gain -12 highpass 1800 fade q 0 0.04 0.035
gen "$W/thump.wav" synth 0.12 sine 160/55 gain -10 fade q 0.002 0.12 0.1
gen "$W/twang.wav" synth 0.5 pluck E3 0 0 70 gain -12 fade q 0 0.5 0.3
gen "$W/hiss.wav"  synth 0.5 pinknoise gain -12 highpass 900 lowpass 5000 \
  fade q 0.01 0.5 0.42 gain -2
mix "$W/src.wav" "$W/click.wav" "$W/thump.wav" "$W/twang.wav" "$W/hiss.wav"
