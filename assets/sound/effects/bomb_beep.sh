# Depth charge fuse: a sharp electronic pip ten times in two and a half
# seconds, each a little closer to the last, until the blast cuts it off.
gen "$W/pip.wav" synth 0.07 square 1760 synth 0.07 sine mix 3520 gain -14 \
  lowpass 6000 fade q 0.002 0.07 0.015
parts=()
for gap in 0.28 0.26 0.24 0.22 0.20 0.18 0.16 0.14 0.12 0.10; do
  fx "$W/pip.wav" "$W/p$gap.wav" pad 0 "$gap"
  parts+=("$W/p$gap.wav")
done
cat_audio "$W/src.wav" "${parts[@]}"
