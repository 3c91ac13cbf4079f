// Perceived loudness of a sound as the player hears it, after EBU R128
// (libebur128): the same figures for the build, which levels every file
// by them, and for the sound-file test, which holds every file to them.
//
// Audio comes in as interleaved stereo float frames at 44.1 kHz: a mono
// file is measured as the mixer plays it, the same on both speakers.

#pragma once

#include <ebur128.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <memory>
#include <numbers>
#include <vector>

namespace tw::loudness {

// Figures below this count as silence.
constexpr double kSilence = -99.0;

struct Figures {
  double integrated = kSilence;    // LUFS, gated over the whole sound
  double shortTermMax = kSilence;  // LUFS, loudest 3 s
  double momentaryMax = kSilence;  // LUFS, loudest 400 ms
  double truePeak = kSilence;      // dBTP, between the samples too
  // Loudest 400 ms through a steep 150 Hz high-pass: what is left of the
  // sound on laptop speakers, which give out below there.
  double highPassMax = kSilence;
};

// One second-order section (RBJ cookbook high-pass), run per channel.
class HighPass {
 public:
  HighPass(double rate, double cutoff, double q) {
    const double w = 2 * std::numbers::pi * cutoff / rate;
    const double alpha = std::sin(w) / (2 * q);
    const double a0 = 1 + alpha;
    b0_ = (1 + std::cos(w)) / 2 / a0;
    b1_ = -(1 + std::cos(w)) / a0;
    b2_ = b0_;
    a1_ = -2 * std::cos(w) / a0;
    a2_ = (1 - alpha) / a0;
  }
  float Run(int ch, float x) {
    State& s = state_[ch];
    const double y = b0_ * x + b1_ * s.x1 + b2_ * s.x2 - a1_ * s.y1 - a2_ * s.y2;
    s.x2 = s.x1;
    s.x1 = x;
    s.y2 = s.y1;
    s.y1 = y;
    return float(y);
  }

 private:
  struct State {
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  };
  double b0_, b1_, b2_, a1_, a2_;
  std::array<State, 2> state_{};
};

inline double Db(double lufs) { return std::isfinite(lufs) && lufs > kSilence ? lufs : kSilence; }

// Loudest stretch of `blocks` 100 ms blocks, from the blocks' mean energy.
class WindowMax {
 public:
  explicit WindowMax(size_t blocks) : blocks_(blocks) {}
  void Add(double lufs) {
    energy_.push_back(lufs > kSilence ? std::pow(10.0, (lufs + 0.691) / 10) : 0.0);
    sum_ += energy_.back();
    if (energy_.size() > blocks_) {
      sum_ -= energy_[energy_.size() - blocks_ - 1];
    }
    const double mean = std::max(sum_, 0.0) / double(blocks_);
    if (mean > 0) max_ = std::max(max_, Db(-0.691 + 10 * std::log10(mean)));
  }
  double Max() const { return max_; }

 private:
  size_t blocks_;
  std::vector<double> energy_;
  double sum_ = 0;
  double max_ = kSilence;
};

// Measures stereo frames. A loop is measured as it plays, running on into
// its first 3 s again so that the windows across its seam count (its
// integrated loudness and true peak take it once); a one-shot sound is followed by
// silence, so that even a 0.1 s click fills a 400 ms window (and counts as
// short as it is). The windows are summed from 100 ms blocks, so they step
// 100 ms as EBU R128 asks.
inline Figures Measure(const std::vector<float>& stereo, bool loops, unsigned rate = 44100) {
  using State = std::unique_ptr<ebur128_state, void (*)(ebur128_state*)>;
  auto make = [&](int mode) {
    return State(ebur128_init(2, rate, mode), [](ebur128_state* s) { ebur128_destroy(&s); });
  };
  // Integrated loudness and true peak over the sound once (a one-shot with
  // its silence after it); the windows over the sound and what follows it.
  State once = make(EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK);
  State full = make(EBUR128_MODE_M);
  State high = make(EBUR128_MODE_M);
  // Fourth-order Butterworth: two sections with these Qs.
  HighPass hp1(rate, 150, 0.54119610), hp2(rate, 150, 1.3065630);
  WindowMax momentary(4), shortTerm(30), highPass(4);

  const size_t frames = stereo.size() / 2;
  const size_t extra = loops ? std::min<size_t>(frames, 3 * rate) : rate * 2 / 5;
  const size_t step = rate / 10;
  std::vector<float> chunk, chunkHigh;
  for (size_t at = 0; at < frames + extra; at += step) {
    const size_t n = std::min(step, frames + extra - at);
    chunk.assign(2 * n, 0.0f);
    for (size_t i = 0; i < n; ++i) {
      const size_t src = at + i;
      if (src < frames || loops) {
        chunk[2 * i] = stereo[2 * (src % frames)];
        chunk[2 * i + 1] = stereo[2 * (src % frames) + 1];
      }
    }
    chunkHigh.resize(chunk.size());
    for (size_t i = 0; i < chunk.size(); ++i) {
      const int ch = int(i % 2);
      chunkHigh[i] = hp2.Run(ch, hp1.Run(ch, chunk[i]));
    }
    if (!loops)
      ebur128_add_frames_float(once.get(), chunk.data(), n);
    else if (at < frames)
      ebur128_add_frames_float(once.get(), chunk.data(), std::min(n, frames - at));
    ebur128_add_frames_float(full.get(), chunk.data(), n);
    ebur128_add_frames_float(high.get(), chunkHigh.data(), n);
    if (n < step) break;  // a last part-block ends the windows
    double block = 0;
    if (ebur128_loudness_window(full.get(), 100, &block) == EBUR128_SUCCESS) {
      momentary.Add(block);
      shortTerm.Add(block);
    }
    if (ebur128_loudness_window(high.get(), 100, &block) == EBUR128_SUCCESS) highPass.Add(block);
  }
  Figures f;
  f.momentaryMax = momentary.Max();
  f.shortTermMax = shortTerm.Max();
  f.highPassMax = highPass.Max();
  double g = 0;
  if (ebur128_loudness_global(once.get(), &g) == EBUR128_SUCCESS) f.integrated = Db(g);
  double peak = 0;
  for (unsigned ch = 0; ch < 2; ++ch) {
    double p = 0;
    if (ebur128_true_peak(once.get(), ch, &p) == EBUR128_SUCCESS) peak = std::max(peak, p);
  }
  f.truePeak = peak > 0 ? 20 * std::log10(peak) : kSilence;
  return f;
}

}  // namespace tw::loudness
