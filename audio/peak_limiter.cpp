#include "audio/peak_limiter.h"

#include <algorithm>
#include <cmath>

namespace tw {

namespace {

// The look-ahead is the time the gain takes to come down ahead of a peak:
// long enough not to crackle, short enough not to be heard as a delay.
constexpr double kLookAheadSeconds = 0.003;
// The gain comes back towards full with this time constant.
constexpr double kReleaseSeconds = 0.06;

}  // namespace

PeakLimiter::PeakLimiter(int rate, int channels, float ceiling)
    : channels_(std::max(channels, 1)),
      ceiling_(ceiling),
      lookAhead_(std::max<size_t>(1, static_cast<size_t>(rate * kLookAheadSeconds))),
      releaseStep_(static_cast<float>(1 - std::exp(-1 / (rate * kReleaseSeconds)))),
      delayed_(lookAhead_ * static_cast<size_t>(channels_), 0.0f),
      needed_(lookAhead_, 1.0f),
      minima_(lookAhead_, 0),
      held_(lookAhead_, 1.0f),
      heldSum_(static_cast<double>(lookAhead_)) {}

float PeakLimiter::NeededGain(const float* frame) const {
  float peak = 0;
  for (int c = 0; c < channels_; ++c) peak = std::max(peak, std::abs(frame[c]));
  // Aimed a hair under the ceiling, so that rounding cannot carry a peak over.
  return peak > ceiling_ ? ceiling_ * 0.9999f / peak : 1.0f;
}

void PeakLimiter::Run(float* samples, size_t frames) {
  const auto width = static_cast<size_t>(channels_);
  for (size_t i = 0; i < frames; ++i, ++seen_) {
    float* frame = samples + i * width;
    const size_t slot = seen_ % lookAhead_;
    // The smallest gain needed by the last look-ahead's frames, this one
    // included: drop the frame that left the window, then every gain this
    // frame's undercuts (they can never be the smallest again).
    const float need = NeededGain(frame);
    if (minimaCount_ > 0 && minima_[minimaHead_] + lookAhead_ == seen_) {
      minimaHead_ = (minimaHead_ + 1) % lookAhead_;
      --minimaCount_;
    }
    while (minimaCount_ > 0 && needed_[minima_[(minimaHead_ + minimaCount_ - 1) % lookAhead_] % lookAhead_] >= need)
      --minimaCount_;
    needed_[slot] = need;
    minima_[(minimaHead_ + minimaCount_) % lookAhead_] = seen_;
    ++minimaCount_;
    const float held = needed_[minima_[minimaHead_] % lookAhead_];
    // Averaged over the look-ahead, the gain ramps down to what a peak needs
    // by the time that peak comes out of the delay, never later.
    heldSum_ += held - held_[slot];
    held_[slot] = held;
    const auto ramp = static_cast<float>(heldSum_ / static_cast<double>(lookAhead_));
    gain_ = std::min(ramp, gain_ + (1 - gain_) * releaseStep_);
    // Out goes the frame the look-ahead has held longest, in goes this one.
    float* in = &delayed_[slot * width];
    const float* out = &delayed_[((seen_ + 1) % lookAhead_) * width];
    for (size_t c = 0; c < width; ++c) in[c] = frame[c];
    for (size_t c = 0; c < width; ++c) frame[c] = out[c] * gain_;
  }
}

}  // namespace tw
