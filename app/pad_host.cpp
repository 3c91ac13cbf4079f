#include "app/pad_host.h"

#include <QApplication>
#include <QPainter>
#include <cstdlib>

#include "app/game_host.h"

namespace tw {

namespace {

// A pad plugged in is read every 20 ms, well inside a frame's time; with no
// pad SDL is only asked once a second whether one has been plugged in.
constexpr int kPadPeriod = 20;
constexpr int kPlugCheckPeriod = 1000;
constexpr int kRingMargin = 4;

const QColor kRingYellow(255, 255, 0);
const QColor kRingOutline(27, 31, 51);

}  // namespace

FocusRing::FocusRing(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_TranslucentBackground);
  setFocusPolicy(Qt::NoFocus);
  hide();
}

void FocusRing::paintEvent(QPaintEvent*) {
  // A bold yellow frame with a dark edge either side: it reads on the navy
  // windows, on the light buttons and over the shop's picture alike.
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF r = QRectF(rect()).adjusted(2.5, 2.5, -2.5, -2.5);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(kRingOutline, 5));
  p.drawRoundedRect(r, 5, 5);
  p.setPen(QPen(kRingYellow, 3));
  p.drawRoundedRect(r, 5, 5);
}

PadHost::PadHost(GameHost& host, QtKeys& keys) : host_(host), keys_(keys) {
  for (int i = 0; i < kWindowCount; ++i)
    if (WindowView* view = host_.View(static_cast<WindowId>(i)))
      rings_[static_cast<size_t>(i)] = new FocusRing(view->Stage());
  // Test runs may plug in a virtual pad, driven by the lines of a file.
  if (const char* script = std::getenv("TIDEWAKE_TEST_PAD"); script && *script)
    script_ = std::make_unique<VirtualPadScript>(script);
  timer_.setSingleShot(true);
  QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
  Poll();
}

void PadHost::Stop() {
  stopped_ = true;
  timer_.stop();
}

bool PadHost::InPlay() const {
  return host_.game().InPlay() && QApplication::activeWindow() == host_.View(WindowId::Form1)->Top();
}

bool PadHost::Navigable(WindowId front) const {
  const Game& game = host_.game();
  if (game.RunningSequence() == Sequence::VictoryFreeze) return false;
  if (front == WindowId::Form1) return !game.FrameLoopActive() || game.s.paused;
  return true;
}

void PadHost::Poll() {
  if (stopped_) return;
  if (script_) script_->Step();
  if (!InPlay()) tripKeys_.ReleaseAll();
  for (const PadChange& change : pad_.Poll()) {
    tripKeys_.Apply(change, InPlay());
    if (change.down) Press(change.button);
    if (stopped_) return;
  }
  keys_.SetPad(tripKeys_.Keys(pad_.Held()));
  NameShopItem();
  Sync();
  timer_.start(pad_.Connected() || script_ ? kPadPeriod : kPlugCheckPeriod);
}

void PadHost::Press(PadButton button) {
  Game& game = host_.game();
  const auto& order = game.ui.Order();
  // The pad, like the keyboard, speaks only to the program in front.
  if (order.empty() || !QApplication::activeWindow()) return;
  const WindowId front = order.front();
  if (button == PadButton::Start) {
    if (front == WindowId::Form1) host_.KeyPress('p');
    return;
  }
  if (InPlay() || !Navigable(front)) return;
  const Window& w = game.ui[front];
  switch (button) {
    case PadButton::Up: focus_.Move(w, front, PadMove::Up); break;
    case PadButton::Down: focus_.Move(w, front, PadMove::Down); break;
    case PadButton::Left: focus_.Move(w, front, PadMove::Left); break;
    case PadButton::Right: focus_.Move(w, front, PadMove::Right); break;
    case PadButton::A: {
      if (!host_.TakePress()) return;
      const std::string target = focus_.On(w, front);
      if (target.empty()) return;
      const Control& c = *w.Find(target);
      if (c.kind == Kind::Check) {
        host_.Check(front, target, c.checked == 0);
      } else {
        host_.Click(front, target);
      }
      return;
    }
    case PadButton::B:
      if (IsDialog(front) && host_.TakePress()) host_.CloseWindow(front);
      return;
    default: return;
  }
  Sync();
}

void PadHost::NameShopItem() {
  // The shop item under the focus is named, as the mouse passing over it
  // names it: once each time the focus comes to rest on another one.
  Game& game = host_.game();
  const auto& order = game.ui.Order();
  if (!pad_.Connected() || order.empty() || order.front() != WindowId::Form2) {
    named_.clear();
    return;
  }
  const std::string target = focus_.On(game.ui[WindowId::Form2], WindowId::Form2);
  if (target == named_) return;
  named_ = target;
  if (target.rfind("item(", 0) == 0) host_.Hover(WindowId::Form2, target);
}

void PadHost::Sync() {
  const Game& game = host_.game();
  const auto& order = game.ui.Order();
  const bool shown = !stopped_ && pad_.Connected() && !order.empty() && Navigable(order.front());
  for (int i = 0; i < kWindowCount; ++i) {
    FocusRing* ring = rings_[static_cast<size_t>(i)];
    if (!ring) continue;
    const auto id = static_cast<WindowId>(i);
    const std::string target = shown && order.front() == id ? focus_.On(game.ui[id], id) : std::string();
    if (target.empty()) {
      if (ring->isVisible()) ring->hide();
      continue;
    }
    // Round the control's widget as the window shows it.
    const QWidget* view = ring->parentWidget();
    const QWidget* control = view->findChild<QWidget*>(QString::fromStdString(target));
    if (!control) continue;
    const QRect r = QRect(control->mapTo(view, QPoint(0, 0)), control->size())
                        .adjusted(-kRingMargin, -kRingMargin, kRingMargin, kRingMargin);
    if (ring->geometry() != r) ring->setGeometry(r);
    if (!ring->isVisible()) ring->show();
    ring->raise();
  }
}

}  // namespace tw
