// The last step of the mix before the sound card: a look-ahead peak limiter
// on the mixed float frames. Each sound file is levelled with its own peak
// under full scale, but several can land at once (a hit on the harpoon's
// shot over the music, the depth charge over everything), and their sum
// would pass full scale and be clipped on the way to the card, a hard
// crackle. The limiter sees a peak coming a few milliseconds ahead and turns
// the whole mix down smoothly so that it arrives at the ceiling, then lets
// the level come back over a tenth of a second. Below the ceiling it only
// delays the sound by its look-ahead.
#pragma once

#include <cstddef>
#include <vector>

namespace tw {

class PeakLimiter {
 public:
  // `ceiling` is the largest sample magnitude it lets out (1 is full scale).
  PeakLimiter(int rate, int channels, float ceiling);

  // Limits `frames` interleaved frames in place (delayed by the look-ahead).
  void Run(float* samples, size_t frames);
  int Channels() const { return channels_; }

 private:
  // The gain a frame needs for its loudest channel to stay at the ceiling.
  float NeededGain(const float* frame) const;

  int channels_;
  float ceiling_;
  size_t lookAhead_;            // frames
  float releaseStep_;           // share of the way back to full gain per frame
  std::vector<float> delayed_;  // the look-ahead's frames, a ring
  // The needed gains of the look-ahead's frames, as a ring, and the indices
  // (in frames seen) of the ones that are smallest from there on: the front
  // is the smallest gain ahead.
  std::vector<float> needed_;
  std::vector<size_t> minima_;
  size_t minimaHead_ = 0, minimaCount_ = 0;
  // The smallest-gain-ahead of the last look-ahead's frames, as a ring, and
  // their sum: their mean ramps the gain down over the look-ahead.
  std::vector<float> held_;
  double heldSum_ = 0;
  float gain_ = 1;
  size_t seen_ = 0;
};

}  // namespace tw
