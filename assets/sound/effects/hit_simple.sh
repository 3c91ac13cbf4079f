# Junk on the hook: a dull wooden clunk with no ring to it.
gen "$W/knock.wav" synth 0.02 brownnoise gain -12 lowpass 900 fade p 0.0005 0.02 0.018
gen "$W/body.wav"  synth 0.22 sine 118 synth 0.22 sine mix 231 synth 0.22 sine mix 407 \
  gain -14 fade p 0.001 0.22 0.21
mix "$W/m.wav" "$W/knock.wav" "$W/body.wav"
fx "$W/m.wav" "$W/src.wav" lowpass 1200
