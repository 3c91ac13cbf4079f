// The build script's measuring and limiting tool.
//
//   sox FILE -t f32 -r 44100 -c 2 - | loudness [--loop]
//     prints one line: integrated LUFS, loudest 3 s, loudest 400 ms, true
//     peak dBTP and loudest 400 ms through the 150 Hz high-pass.
//   sox FILE -t f32 - | loudness --limit DB CHANNELS > limited.f32
//     a look-ahead peak limiter: no sample comes out louder than DB dBFS.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "loudness.h"

namespace {

constexpr unsigned kRate = 44100;

std::vector<float> ReadAll() {
  std::vector<float> samples;
  float buf[8192];
  size_t got = 0;
  while ((got = std::fread(buf, sizeof(float), 8192, stdin)) > 0) samples.insert(samples.end(), buf, buf + got);
  return samples;
}

// Holds every frame under the threshold with a gain that falls over 1.5 ms
// ahead of a peak (so the peak is already held down when it comes) and
// recovers over about 15 ms after it: quick enough that a short hit keeps
// its body round its peak.
void Limit(std::vector<float>& samples, int channels, double thresholdDb) {
  const size_t frames = samples.size() / channels;
  const size_t ahead = kRate * 15 / 10000;
  const double threshold = std::pow(10.0, thresholdDb / 20);
  const double recover = std::exp(-1.0 / (0.015 * kRate));

  std::vector<double> needed(frames, 1.0);
  for (size_t f = 0; f < frames; ++f) {
    float peak = 0;
    for (int c = 0; c < channels; ++c) peak = std::max(peak, std::abs(samples[f * channels + c]));
    if (peak > threshold) needed[f] = threshold / peak;
  }
  // The lowest gain needed anywhere in the next `ahead` frames (a sliding
  // minimum), let back up slowly once the peak has passed.
  std::vector<double> held(frames);
  std::deque<size_t> window;
  double last = 1.0;
  for (size_t f = 0; f + 1 < frames + ahead; ++f) {
    if (f < frames) {
      while (!window.empty() && needed[window.back()] >= needed[f]) window.pop_back();
      window.push_back(f);
    }
    if (f + 1 < ahead) continue;
    const size_t at = f + 1 - ahead;
    while (window.front() < at) window.pop_front();
    const double lowest = needed[window.front()];
    last = std::min(lowest, recover * last + (1 - recover) * lowest);
    held[at] = last;
  }
  // Averaging the held gain over the last `ahead` frames smooths the fall
  // into a ramp; every frame averaged covers the current one in its look
  // ahead, so the average never lets a peak through.
  double sum = 0;
  for (size_t f = 0; f < frames; ++f) {
    sum += held[f];
    if (f >= ahead) sum -= held[f - ahead];
    const double gain = sum / double(std::min(f + 1, ahead));
    for (int c = 0; c < channels; ++c) samples[f * channels + c] = float(samples[f * channels + c] * gain);
  }
}

int Usage(const char* self) {
  std::fprintf(stderr, "usage: %s [--loop] < stereo float samples\n       %s --limit DB CHANNELS < float samples\n",
               self, self);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--limit") == 0) {
    char* end = nullptr;
    const double db = std::strtod(argv[2], &end);
    const int channels = std::atoi(argv[3]);
    if (*end != '\0' || db > 0 || channels < 1 || channels > 8) return Usage(argv[0]);
    std::vector<float> samples = ReadAll();
    samples.resize(samples.size() / channels * channels);
    Limit(samples, channels, db);
    std::fwrite(samples.data(), sizeof(float), samples.size(), stdout);
    return 0;
  }
  const bool loops = argc == 2 && std::strcmp(argv[1], "--loop") == 0;
  if (argc > 2 || (argc == 2 && !loops)) return Usage(argv[0]);
  std::vector<float> samples = ReadAll();
  if (samples.size() < 2) {
    std::fprintf(stderr, "loudness: no audio on standard input\n");
    return 1;
  }
  samples.resize(samples.size() / 2 * 2);
  const tw::loudness::Figures f = tw::loudness::Measure(samples, loops, kRate);
  std::printf("%.2f %.2f %.2f %.2f %.2f\n", f.integrated, f.shortTermMax, f.momentaryMax, f.truePeak, f.highPassMax);
  return 0;
}
