// The play field drawn a second time at the screen's own pixels. The game
// draws its frame into the 640 x 512 back buffer as always (and reads its
// 1x sheets and masks for hits); this watcher sees the same drawing calls
// and repeats them on a buffer `scale` times larger, taking every picture
// freshly drawn from its vectors at that size and the words in a font that
// size. Nothing here changes a 1x pixel.
#pragma once

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <array>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "render/surfaces.h"

namespace tw {

class HiResField final : public DrawWatcher {
 public:
  // `g` are the surfaces the game draws with; `folder` holds the pictures'
  // vectors. Watching starts at once (and ends with this object).
  explicit HiResField(Surfaces& g, std::string folder = ":/art");
  ~HiResField();
  HiResField(const HiResField&) = delete;
  HiResField& operator=(const HiResField&) = delete;

  // Device pixels per play field pixel. A new scale draws the pictures
  // again and repeats the calls that made the current frame, so the field
  // is whole at once, even while the game is paused. At 1 nothing is drawn
  // (the back buffer itself is shown) but the calls are still kept. Larger,
  // the back buffer is not shown, so the game's calls leave its pixels
  // alone (the calls alone are what this field needs); back at 1 they are
  // repeated on it. This waits for the pictures; a window asks with AskScale.
  void SetScale(double scale);
  // The same without the wait. Drawing every picture afresh at several
  // times the size takes a while (seconds at 4x on a busy machine), so it is
  // done on other threads while the field goes on as it was, frame after
  // frame: at 1 the back buffer is drawn, larger the field at its old
  // scale. Poll takes the pictures up once they are drawn. A scale asked
  // for before the last is taken up replaces it (its pictures are thrown
  // away). Back to 1, or to the scale the field is drawn at, is at once.
  void AskScale(double scale);
  // If the pictures of the scale asked for are drawn: the field moves to
  // that scale and is drawn there, whole. True when the scale changed.
  bool Poll();
  // Waits for the pictures of the scale asked for and moves to it (tests).
  void WaitForScale();
  // Waits for the pictures alone; Poll then moves to them (tests, benchmarks).
  void WaitForPictures();
  // Whether a scale asked for is still being drawn.
  bool ScalePending() const { return job_ != nullptr; }
  // The scale the field is drawn at now.
  double Scale() const { return scale_; }
  // What the window shows of the field now: the field at its scale, or at 1
  // the back buffer. A window at another scale scales it.
  const QImage& Shown();

  // The field at the current scale (empty at 1), drawn up to the last call.
  // The field's calls are held until it is asked for (here, or its damage),
  // and then only where they changed is it drawn again.
  const QImage& Field();

  void Drawn(const DrawCall& call) override;

  // The frame at 1x: the back buffer, or while it is left alone (the field
  // is large) the frame's calls repeated on a copy of it.
  QImage DrawnAt1x() const;

  // Frames drawn so far (wipes of the back buffer).
  uint64_t Frames() const { return frames_; }
  // What the window must show again of the newest frame since the last
  // call, as boxes of play field pixels: at 1x the back buffer's pixels that
  // changed; larger, where the calls of the two frames differ (the large
  // field is finer than the back buffer, so its pixels can change where the
  // back buffer's come out the same). The whole field when that is not
  // known (the first call, or a frame that went by without one).
  std::vector<QRect> Damage();

 private:
  // A surface the game draws on, drawn again here: its picture at the
  // current scale, what is drawn now, and the calls since it was last
  // wiped, to draw it again at another scale.
  struct Twin {
    QImage picture;
    QImage img;
    std::vector<DrawCall> calls;
    // Open from the first call after a wipe until the picture is read or
    // wiped again: one painter a frame rather than one a call.
    std::unique_ptr<QPainter> painter;
  };

  // A layer laid over the field's picture, as it comes out where nothing
  // else has been drawn (see AlphaMaskOverPicture): made once per place.
  struct Layer {
    std::array<int64_t, 10> key{};
    QRect at;  // device pixels
    QImage over;
  };

  // Where the play field may differ between two frames drawn by these calls
  // (as this field draws them: a pixel of the field image, and so of the
  // window, changes nowhere else).
  std::vector<QRect> CallsChanged(const std::vector<DrawCall>& was, const std::vector<DrawCall>& now);
  // Where a call can draw, in play field pixels.
  QRect ReachOf(const DrawCall& c);
  // The part of a masked or keyed copy's box where its large picture is not
  // clear (a creature's frame is mostly clear sea), with a pixel to spare;
  // other calls' whole box.
  QRect InkOf(const DrawCall& c);
  // Where words are written, in play field pixels: as wide and tall as the
  // large font writes them, with an em to spare all round for smooth edges
  // and letters leaning out of their box. Empty for other calls.
  QRect WordsBox(const DrawCall& c);
  // `read`: the player's or the bubbles' picture as the call saw it; without
  // `keptLayer` a layer over the field is drawn as any other picture.
  void Apply(Twin& twin, const DrawCall& c, const QImage* read = nullptr, bool keptLayer = true);
  QPainter& PainterOf(Twin& twin);
  static void Finish(Twin& twin);
  // The field from its picture and every call; `blank`, if it is ready, a
  // copy of the picture to draw on.
  void DrawWhole(QImage blank = {});
  // The back buffer drawn from the frame's calls, if it was left alone.
  void BackBufferAsDrawn();
  // The frame's calls repeated on `on`, from its picture up.
  void RepeatFrame(Surface& on) const;
  // The field brought up to the last call: drawn again only where the calls
  // differ from those it shows.
  void CatchUp();
  // Back to the picture inside `boxes` (play field pixels), and the calls
  // that reach there drawn again.
  void Redraw(const std::vector<QRect>& boxes);
  // What call `call` of the field read of the player or the bubbles, if kept.
  const QImage* ReadBy(size_t call) const;
  // An AlphaMask onto the field: untouched stretches take the kept layer.
  void MaskOverField(const DrawCall& c, const QImage& src, const QRectF& to, const QRectF& from);
  Twin* TwinOf(const Surface* s);
  // The call's font at the current scale, and the 1x font's ascent.
  const std::pair<QFont, int>& FontOf(const DrawCall& c);
  // A source surface at the current scale: transparent where the 1x
  // picture has its key colour.
  const QImage& Source(const Surface* s);
  // A surface coloured by `src` with each pixel's opacity the brightness of `mask`.
  const QImage& Masked(const Surface* src, const Surface* mask);
  // Pictures drawn at a new scale on other threads; it owns all it reads.
  struct ScaleJob;
  // SetScale (not `meanwhile`) or AskScale.
  void NewScale(double scale, bool meanwhile);
  // The field at the job's scale, from its pictures.
  void TakeUp(ScaleJob& job);
  // The field back at 1: the back buffer drawn from the calls.
  void BackTo1x();
  // Forgets everything drawn at the old scale.
  void ForgetScale();
  // Stops the job drawing (it ends on its own); joined once it has.
  void Drop(std::unique_ptr<ScaleJob> job);
  void JoinDropped(bool wait);

  Surfaces& g_;
  std::string folder_;
  std::map<std::string, PictureEntry> entries_;
  std::map<std::pair<std::string, bool>, QImage> vectors_;        // a job's pictures, while the field takes them up
  std::map<std::string, QImage> mirrors_;                         // and those of them turned left to right
  std::map<const Surface*, std::pair<std::string, bool>> names_;  // picture name, mirrored
  std::unique_ptr<ScaleJob> job_;                                 // drawing the scale asked for
  std::vector<std::unique_ptr<ScaleJob>> dropped_;                // replaced, until their threads end
  double scale_ = 1;
  uint64_t frames_ = 0;
  std::vector<std::pair<int, int>> before_;  // the back buffer's spans of the frame before; empty: unknown
  QImage shown_;                             // at 1x, the back buffer as of the last Damage()
  std::vector<DrawCall> shownCalls_;         // larger, the field's calls then
  uint64_t shownFrames_ = 0;                 // frames_ then
  uint64_t version_ = 0;                     // the field's calls so far, ever
  uint64_t drawnVersion_ = 0;                // version_ when the large field was last drawn
  std::vector<DrawCall> drawnCalls_;         // the calls the large field shows
  std::vector<QImage> reads_;                // by the field's calls: the player or the bubbles as each read them
  Twin field_, nik_, panel_;
  std::map<const Surface*, QImage> sources_;
  std::map<std::pair<const Surface*, const Surface*>, QImage> masked_;
  std::map<std::array<int64_t, 5>, QRect> inks_;  // by large picture and frame: InkOf's box, frame relative
  std::map<std::pair<const Surface*, const Surface*>, Layer> layers_;
  std::map<std::pair<float, bool>, std::pair<QFont, int>> fonts_;  // large font and 1x ascent
  // A line of words in a font: its advance, ink left and right, and height
  // above and below the baseline, in play field pixels.
  std::map<std::tuple<float, bool, std::string>, std::array<double, 5>> words_;
};

}  // namespace tw
