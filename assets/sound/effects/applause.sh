# A crowd clapping after a good trip. Each clapper is a pulse train of
# sharp noise bursts at its own pace, pitch and phase; together they blur
# into applause that swells in and tails away.
clappers=()
i=0
for entry in "4.1 1100 0" "4.7 1700 13" "3.6 900 27" "5.2 2300 41" "4.4 1400 55" \
            "3.9 2000 69" "5.6 1250 83" "4.9 2600 7" "3.3 1550 36" "5.0 950 62" \
            "4.3 1850 91" "3.7 2150 22" "5.4 1050 48" "4.6 2400 74"; do
  set -- $entry
  gen "$W/c$i.wav" synth 4.6 whitenoise gain -12 bandpass "$2" 1.3q \
    synth 4.6 exp amod "$1" 0 "$3" 3 30
  clappers+=("$W/c$i.wav")
  i=$((i + 1))
done
gen "$W/crowd.wav" synth 4.6 brownnoise gain -12 bandpass 500 0.7q gain -8
mix "$W/m.wav" "${clappers[@]}" "$W/crowd.wav"
fx "$W/m.wav" "$W/src.wav" gain -12 fade h 0.25 4.6 1.8 reverb 25 50 70
