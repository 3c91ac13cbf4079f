# Depth charge fuse: a clean electronic pip ten times in two and a half
# seconds, each a little closer to the last, until the blast cuts it off.
# Mostly a pure tone with a touch of its octave: it must cut through, but
# it plays over and over, so nothing harsh above it.
gen "$W/pip.wav" synth 0.06 sine 1480 synth 0.06 sine mix 2960 gain -16 \
  lowpass 4000 fade q 0.003 0.06 0.03
parts=()
for gap in 0.29 0.27 0.25 0.23 0.21 0.19 0.17 0.15 0.13 0.11; do
  fx "$W/pip.wav" "$W/p$gap.wav" pad 0 "$gap"
  parts+=("$W/p$gap.wav")
done
cat_audio "$W/src.wav" "${parts[@]}"
