// The mix's peak limiter on made-up signals: what stays under its ceiling
// comes out untouched (only delayed), what goes over is brought down to it
// smoothly, with its look-ahead, and the level comes back afterwards.
#include "audio/peak_limiter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace tw {
namespace {

constexpr int kRate = 44100;
constexpr float kCeiling = 0.891f;

// A stereo tone, the right channel at half the left, `amplitude` loud
// between `from` and `to` seconds and 0.3 elsewhere.
std::vector<float> Tone(double seconds, double from, double to, float amplitude) {
  const auto frames = static_cast<size_t>(seconds * kRate);
  std::vector<float> out(2 * frames);
  for (size_t i = 0; i < frames; ++i) {
    const double t = double(i) / kRate;
    const float level = t >= from && t < to ? amplitude : 0.3f;
    const auto s = static_cast<float>(level * std::sin(2 * std::numbers::pi * 440 * t));
    out[2 * i] = s;
    out[2 * i + 1] = s / 2;
  }
  return out;
}

// Runs the limiter over a signal in uneven pieces, as the mixer's buffers
// would come.
std::vector<float> Limit(const std::vector<float>& in) {
  PeakLimiter limiter(kRate, 2, kCeiling);
  std::vector<float> out = in;
  const size_t frames = out.size() / 2;
  for (size_t at = 0, piece = 1; at < frames; at += piece, piece = piece * 7 % 1500 + 1)
    limiter.Run(out.data() + 2 * at, std::min(piece, frames - at));
  return out;
}

// How many frames the limiter delays by (its look-ahead), found from the
// quiet start.
size_t DelayOf(const std::vector<float>& in, const std::vector<float>& out) {
  constexpr size_t kAt = 200;  // frames in, within the quiet start
  for (size_t d = 0; d < 1000; ++d)
    if (std::abs(out[2 * (kAt + d)] - in[2 * kAt]) < 1e-6f &&
        std::abs(out[2 * (kAt + d + 1)] - in[2 * (kAt + 1)]) < 1e-6f)
      return d;
  return 0;
}

TEST(PeakLimiter, LeavesQuietSoundAloneAndBringsPeaksToTheCeiling) {
  struct Case {
    const char* name;
    float loud;  // the middle stretch's amplitude
    bool limits;
  };
  const Case cases[] = {
      {"under the ceiling", 0.85f, false},
      {"3 dB over full scale", 1.41f, true},
      {"a blast 12 dB over", 3.5f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<float> in = Tone(1.5, 0.5, 0.8, c.loud);
    const std::vector<float> out = Limit(in);
    const size_t delay = DelayOf(in, out);
    ASSERT_GT(delay, 0u) << "no look-ahead";
    ASSERT_LT(delay, static_cast<size_t>(kRate / 100)) << "a delay the player would hear";
    float peak = 0, changed = 0, stepLimit = 0;
    for (size_t i = 0; i + delay < out.size() / 2; ++i) {
      for (int ch = 0; ch < 2; ++ch) {
        const float o = out[2 * (i + delay) + ch];
        const float x = in[2 * i + ch];
        peak = std::max(peak, std::abs(o));
        changed = std::max(changed, std::abs(o - x));
      }
      // The gain never jumps: from one frame to the next it moves by far
      // less than a peak needs taken off.
      if (i > 0 && std::abs(in[2 * i]) > 0.05f && std::abs(in[2 * i - 2]) > 0.05f)
        stepLimit =
            std::max(stepLimit, std::abs(out[2 * (i + delay)] / in[2 * i] - out[2 * (i + delay) - 2] / in[2 * i - 2]));
    }
    EXPECT_LE(peak, kCeiling);
    if (!c.limits) {
      EXPECT_EQ(changed, 0.0f) << "a sound under the ceiling was changed";
      continue;
    }
    EXPECT_GT(peak, kCeiling * 0.97f) << "turned down further than the ceiling asks";
    EXPECT_LT(stepLimit, 0.05f) << "the gain jumps, which crackles";
    // Both channels go down together (the right keeps half the left) and
    // come back within a quarter of a second after the loud stretch.
    const size_t mid = static_cast<size_t>(0.7 * kRate) + delay;
    EXPECT_NEAR(out[2 * mid + 1], out[2 * mid] / 2, 1e-5f);
    for (size_t i = static_cast<size_t>(1.05 * kRate); i + delay < out.size() / 2; ++i)
      ASSERT_NEAR(out[2 * (i + delay)], in[2 * i], 0.01f) << "the level has not come back " << double(i) / kRate;
  }
}

}  // namespace
}  // namespace tw
