// The play field drawn a second time at the screen's own pixels. The game
// draws its frame into the 640 x 512 back buffer as always (and reads its
// 1x sheets and masks for hits); this watcher sees the same drawing calls
// and repeats them on a buffer `scale` times larger, taking every picture
// freshly drawn from its vectors at that size and the words in a font that
// size. Nothing here changes a 1x pixel.
#pragma once

#include <QImage>
#include <map>
#include <string>
#include <vector>

#include "render/surfaces.h"

namespace tw {

class HiResField final : public DrawWatcher {
 public:
  // `g` are the surfaces the game draws with; `folder` holds the pictures'
  // vectors. Watching starts at once (and ends with this object).
  explicit HiResField(const Surfaces& g, std::string folder = ":/art");
  ~HiResField();
  HiResField(const HiResField&) = delete;
  HiResField& operator=(const HiResField&) = delete;

  // Device pixels per play field pixel. A new scale draws the pictures
  // again and repeats the calls that made the current frame, so the field
  // is whole at once, even while the game is paused. At 1 nothing is drawn
  // (the back buffer itself is shown) but the calls are still kept.
  void SetScale(double scale);
  double Scale() const { return scale_; }

  // The field at the current scale (empty at 1).
  const QImage& Field() const { return field_.img; }

  void Drawn(const DrawCall& call) override;

 private:
  // A surface the game draws on, drawn again here: its picture at the
  // current scale, what is drawn now, and the calls since it was last
  // wiped, to draw it again at another scale.
  struct Twin {
    QImage picture;
    QImage img;
    std::vector<DrawCall> calls;
  };

  void Apply(Twin& twin, const DrawCall& c);
  Twin* TwinOf(const Surface* s);
  // A source surface at the current scale: transparent where the 1x
  // picture has its key colour.
  const QImage& Source(const Surface* s);
  // A surface coloured by `src` with each pixel's opacity the brightness of `mask`.
  const QImage& Masked(const Surface* src, const Surface* mask);
  QImage DrawVectors(const std::string& name, bool opaque) const;
  QImage Upscaled(const Surface& s) const;

  const Surfaces& g_;
  std::string folder_;
  std::map<std::string, PictureEntry> entries_;
  std::map<const Surface*, std::pair<std::string, bool>> names_;  // picture name, mirrored
  double scale_ = 1;
  Twin field_, nik_, panel_;
  std::map<const Surface*, QImage> sources_;
  std::map<std::pair<const Surface*, const Surface*>, QImage> masked_;
};

}  // namespace tw
