# A crowd booing a poor trip: a dozen low voices on a rounded "oo", each at
# its own pitch, sagging as it goes, starting a little apart.
voices=()
i=0
for entry in "118 104 0.00" "131 112 0.06" "97 88 0.03" "146 121 0.11" "108 95 0.15" \
            "124 110 0.02" "89 80 0.09" "152 133 0.19" "113 99 0.24" "137 118 0.05" \
            "102 90 0.13" "128 107 0.17"; do
  set -- $entry
  gen "$W/v$i.wav" synth 2.9 sawtooth "$1:$2" gain -18 \
    tremolo "$(awk -v k="$i" 'BEGIN { printf "%.2f", 4.5 + k * 0.23 }')" 12 \
    fade h 0.35 2.9 1.2 pad "$3" 0
  voices+=("$W/v$i.wav")
  i=$((i + 1))
done
gen "$W/breath.wav" synth 3.1 pinknoise gain -12 bandpass 420 1q fade h 0.4 3.1 1.4 gain -10
mix "$W/m.wav" "${voices[@]}" "$W/breath.wav"
fx "$W/m.wav" "$W/o1.wav" bandpass 330 2.5q gain 6
fx "$W/m.wav" "$W/o2.wav" bandpass 820 3q gain -2
mix "$W/o.wav" "$W/o1.wav" "$W/o2.wav"
fx "$W/o.wav" "$W/src.wav" lowpass 1500 reverb 30 50 80
