# Cartoon spring: a twangy tone whose pitch wobbles fast and wide at first,
# then settles and rises a little as it dies away. Written sample by sample
# (phase accumulation) since the wobble is a frequency-modulated sweep.
awk -v r="$RATE" 'BEGIN {
  print "; Sample Rate " r; print "; Channels 1";
  pi = 3.14159265358979; ph = 0; n = int(0.85 * r);
  for (i = 0; i < n; i++) {
    t = i / r;
    f = 150 * (1 + 0.35 * t) * (1 + 0.32 * exp(-t / 0.22) * sin(2 * pi * 14 * t));
    ph += 2 * pi * f / r;
    env = (t < 0.004 ? t / 0.004 : 1) * exp(-t / 0.28);
    v = sin(ph) + 0.45 * sin(2 * ph + 0.3) + 0.2 * sin(3 * ph) + 0.1 * sin(5 * ph);
    printf "%.6f %.6f\n", t, 0.3 * env * v;
  }
}' > "$W/boing.dat"
sox -t dat "$W/boing.dat" "${F32[@]}" "$W/src.wav" lowpass 3000
