# A catch hauled out of the water: a rush of spray breaking the surface and
# the drops raining back, each a quick rising blip.
gen "$W/rush.wav" synth 0.5 whitenoise gain -12 highpass 600 lowpass 5500 \
  fade q 0.04 0.5 0.4
drops=("$W/rush.wav")
i=0
for at in 0.12 0.19 0.24 0.31 0.37 0.46 0.52 0.61; do
  f=$((900 + (i * 337) % 1100))
  gen "$W/d$i.wav" synth 0.035 sine "$f/$((f * 2))" gain -20 \
    fade q 0.002 0.035 0.025 pad "$at" 0
  drops+=("$W/d$i.wav")
  i=$((i + 1))
done
mix "$W/src.wav" "${drops[@]}"
