# Ship's horn for the last second: two deep reedy tones a third apart,
# swelling in, held, and echoing off the water.
gen "$W/low.wav"  synth 1.5 sawtooth 98 gain -16
gen "$W/high.wav" synth 1.5 sawtooth 123.5 gain -18
mix "$W/m.wav" "$W/low.wav" "$W/high.wav"
fx "$W/m.wav" "$W/src.wav" lowpass 900 lowpass 1400 bandpass 400 0.5q gain 6 \
  fade h 0.08 1.5 0.35 pad 0 0.6 reverb 30 60 80
