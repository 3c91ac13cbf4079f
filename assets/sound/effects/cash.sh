# Cash register: the drawer lever clacks, the drawer rattles out and the
# bell is struck once and rings away. The bell is written sample by sample:
# a few partials at a small bell's uneven ratios, each with a fainter twin a
# hair apart so they shimmer, the upper ones dying faster, as a struck bell does.
gen "$W/clack.wav"  synth 0.012 whitenoise gain -10 bandpass 3000 1q
gen "$W/rattle.wav" synth 0.14 brownnoise gain -12 highpass 400 \
  synth 0.14 square amod 55 0 0 25 fade t 0 0.14 0.08 gain -4
awk -v r="$RATE" 'BEGIN {
  print "; Sample Rate " r; print "; Channels 1";
  pi = 3.14159265358979; n = int(1.3 * r); f0 = 1568;
  split("1 2.32 4.25 6.63", ratio, " "); split("1 0.5 0.28 0.14", amp, " ");
  split("0.42 0.22 0.1 0.05", decay, " ");
  for (i = 0; i < n; i++) {
    t = i / r; v = 0;
    for (k = 1; k <= 4; k++) {
      f = f0 * ratio[k];
      v += amp[k] * exp(-t / decay[k]) * (sin(2 * pi * f * t) + 0.3 * sin(2 * pi * (f + 2.5) * t + k)) / 1.3;
    }
    # the clapper hits: a quick click of raised overtones
    v += 0.6 * exp(-t / 0.004) * sin(2 * pi * 5100 * t);
    printf "%.6f %.6f\n", t, 0.2 * (t < 0.001 ? t / 0.001 : 1) * v;
  }
}' > "$W/bell.dat"
sox -t dat "$W/bell.dat" "${F32[@]}" "$W/bell.wav" pad 0.07 0
mix "$W/src.wav" "$W/clack.wav" "$W/rattle.wav" "$W/bell.wav"
