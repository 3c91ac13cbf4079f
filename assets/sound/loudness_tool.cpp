// Prints the loudness figures of one sound for the build script.
// Usage: sox FILE -t f32 -r 44100 -c 2 - | loudness [--loop]
// Output, one line: integrated LUFS, loudest 3 s, loudest 400 ms, true peak
// dBTP and loudest 400 ms through the 150 Hz high-pass.

#include <cstdio>
#include <cstring>
#include <vector>

#include "loudness.h"

int main(int argc, char** argv) {
  const bool loops = argc == 2 && std::strcmp(argv[1], "--loop") == 0;
  if (argc > 2 || (argc == 2 && !loops)) {
    std::fprintf(stderr, "usage: %s [--loop] < stereo 44.1 kHz float samples\n", argv[0]);
    return 2;
  }
  std::vector<float> samples;
  float buf[8192];
  size_t got = 0;
  while ((got = std::fread(buf, sizeof(float), 8192, stdin)) > 0) samples.insert(samples.end(), buf, buf + got);
  if (samples.size() < 2) {
    std::fprintf(stderr, "loudness: no audio on standard input\n");
    return 1;
  }
  samples.resize(samples.size() / 2 * 2);
  const tw::loudness::Figures f = tw::loudness::Measure(samples, loops);
  std::printf("%.2f %.2f %.2f %.2f %.2f\n", f.integrated, f.shortTermMax, f.momentaryMax, f.truePeak,
              f.highPassMax);
  return 0;
}
