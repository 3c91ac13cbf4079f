#include "app/game_host.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "app/pad_focus.h"
#include "app/pad_host.h"

namespace tw {

namespace {

uint64_t TimeOfDaySeed() { return static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()); }

// A test run may ask for the same sea every time (TIDEWAKE_TEST_SEED=N).
uint64_t Seed() {
  const char* v = std::getenv("TIDEWAKE_TEST_SEED");
  return v && *v ? std::strtoull(v, nullptr, 10) : TimeOfDaySeed();
}

// Scenario tests in the real window may run game time faster and use a few
// jump-ahead keys; a player's run never sets these.
int TestSpeed() {
  const char* v = std::getenv("TIDEWAKE_TEST_SPEED");
  const int speed = v ? std::atoi(v) : 1;
  return speed >= 1 && speed <= 16 ? speed : 1;
}

bool TestKeysOn() {
  const char* v = std::getenv("TIDEWAKE_TEST_KEYS");
  return v && std::string(v) == "1";
}

// How long the program must stay without an active window before a running
// trip takes it for the player having left.
constexpr int kLeaveSettleMs = 250;

// After a window in front is shown again to bring it up (Wayland), the
// activations it causes itself are let be for this long.
constexpr int kReshowQuietMs = 500;
// How long after start-up full screen is readied (the title screen is up and
// waiting by then).
constexpr int kPrepareFullScreenMs = 1500;

// The zoom steps, in layout pixels to screen pixels.
constexpr double kZoomSteps[] = {1, 1.5, 2, 2.5, 3, 4};

QRect FreeScreen() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect(0, 0, 1280, 1024);
}

// Where a scenario test asks for the play field to be written out.
std::string DumpFolder() {
  const char* v = std::getenv("TIDEWAKE_TEST_DUMP");
  return v ? v : ".";
}

}  // namespace

bool IsDialog(WindowId id) {
  return id == WindowId::opts || id == WindowId::about || id == WindowId::Form3 || id == WindowId::msgbox;
}

GameHost::GameHost(Surfaces& surfaces, const std::string& programFolder)
    : surfaces_(surfaces),
      large_(surfaces),
      tick_(TestSpeed()),
      seed_(Seed()),
      random_(seed_),
      recorder_(Recorder::FromEnvironment(sound_, seed_)),
      testKeys_(TestKeysOn()) {
  speed_ = tick_.Speed();
  SoundOutput& sound = recorder_ ? recorder_->Sound() : static_cast<SoundOutput&>(sound_);
  game_ = std::make_unique<Game>(Services{tick_, keys_, random_, sound, surfaces_, programFolder});
  timer_.setSingleShot(true);
  timer_.setTimerType(Qt::PreciseTimer);
  QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
  since_.start();
  wayland_ = QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
  qApp->installEventFilter(this);
}

GameHost::~GameHost() { qApp->removeEventFilter(this); }

void GameHost::Start() {
  // A recorded run's counter starts at 0, as its replay's does.
  if (recorder_) {
    tick_.StartAtZero();
  } else {
    tick_.Latch();
  }
  startFailed_ = !game_->ProgramStart();
  if (recorder_) recorder_->Started(*game_, tick_.Now());
  // The first windows open at the largest step at which the game window
  // takes no more than 85 % of the screen's free width and height.
  const QRect free = FreeScreen();
  const QSize game = QSize(game_->ui[WindowId::Form1].width, game_->ui[WindowId::Form1].height);
  for (const double z : kZoomSteps)
    if (game.width() * z <= 0.85 * free.width() && game.height() * z <= 0.85 * free.height()) zoom_ = z;
  // The windows are made after start-up, when the model holds their layout.
  for (int i = 0; i < kWindowCount; ++i)
    views_[static_cast<size_t>(i)] = std::make_unique<WindowView>(*this, static_cast<WindowId>(i));
  if (auto it = surfaces_.pictures.find("icon"); it != surfaces_.pictures.end())
    QApplication::setWindowIcon(QIcon(QPixmap::fromImage(it->second.img)));
  AfterEvent();
  // The pad is looked for once the title screen is up: finding one takes a
  // few milliseconds the first picture need not wait for.
  QTimer::singleShot(0, this, [this] {
    if (!ending_) pad_ = std::make_unique<PadHost>(*this, keys_);
  });
  // Full screen is readied while the title screen waits for the player, so
  // the key later shows its first frame at once.
  QTimer::singleShot(kPrepareFullScreenMs, this, [this] {
    if (!ending_) View(WindowId::Form1)->PrepareFullScreen();
  });
}

void GameHost::Tick() {
  const uint32_t tick = tick_.Latch();
  if (recorder_) {
    recorder_->Keys(keys_);
    recorder_->Event(tick, "pump");
  }
  const bool ran = game_->Pump();
  if (recorder_) recorder_->Pumped(*game_, ran);
  AfterEvent();
}

template <class Deliver>
void GameHost::Feed(const std::string& command, Deliver deliver) {
  const uint32_t tick = tick_.Latch();
  if (recorder_) {
    recorder_->Keys(keys_);
    recorder_->Event(tick, command);
  }
  const std::string refusal = deliver();
  if (recorder_) recorder_->Handled(*game_, refusal);
  AfterEvent();
}

void GameHost::AfterEvent() {
  if (ending_) return;
  if (game_->QuitRequested()) {
    EndProgram();
    return;
  }
  // Play stopped (a pause, a dialog, the trip's end): every key is let go
  // for the trip, and one still held counts again only once pressed again.
  if (!game_->InPlay()) keys_.ReleaseAll();
  SyncViews();
  const int delay = game_->NextWakeDelay();
  if (delay >= 0) {
    timer_.start(delay / speed_);
  } else {
    timer_.stop();
  }
}

void GameHost::EndProgram() {
  // The game has ended: the windows go at once (a window that refuses its
  // close would otherwise keep the event loop alive), then the loop ends.
  ending_ = true;
  timer_.stop();
  if (pad_) pad_->Stop();
  for (auto& v : views_)
    if (v) v->hide();
  QCoreApplication::exit(startFailed_ ? 1 : 0);
}

void GameHost::SyncViews() {
  for (auto& v : views_)
    if (v) v->Sync();
  // A window the game brings to the front comes out in front once; after
  // that the player may switch to other programs without it pushing back.
  if (pad_) pad_->Sync();
  const auto& order = game_->ui.Order();
  const int front = order.empty() ? -1 : static_cast<int>(order.front());
  guard_.Shown(front, front >= 0 ? PadTargets(game_->ui[order.front()]) : std::vector<std::string>(), since_.elapsed());
  if (front != shownFront_) {
    shownFront_ = front;
    frontExposed_ = false;
    if (front >= 0) {
      QWidget* top = views_[static_cast<size_t>(front)]->Top();
      top->raise();
      top->activateWindow();
    }
  }
}

void GameHost::Restack() {
  const auto& order = game_->ui.Order();
  WindowView* behind = nullptr;
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    WindowView* view = views_[static_cast<size_t>(*it)].get();
    if (!view || !view->Top()->isVisible()) continue;
    // A dialog stays the dialog of the window behind it, which may just have
    // gone into full screen or come out of it.
    if (behind) view->FollowBehind(behind);
    view->Top()->raise();
    behind = view;
  }
  if (!order.empty()) {
    QWidget* front = views_[static_cast<size_t>(order.front())]->Top();
    // Asking again for the focus it has would only wait on the display.
    if (front->isVisible() && !front->isActiveWindow()) front->activateWindow();
  }
}

void GameHost::KeepFrontActive() {
  const auto& order = game_->ui.Order();
  if (ending_ || order.empty()) return;
  WindowView* view = View(order.front());
  QWidget* active = QApplication::activeWindow();
  QWidget* front = view ? view->Top() : nullptr;
  if (!front || !front->isVisible() || active == front) return;
  // Only a window of the game's own: the player may switch to other programs.
  const bool ours =
      std::any_of(views_.begin(), views_.end(), [active](const auto& v) { return v && v->Top() == active; });
  if (!ours) return;
  front->raise();
  // Wayland gives a program no way to raise its window: a compositor stacks
  // a window as it is focused or mapped, and may keep the focus where the
  // player clicked. Shown again, the window in front comes up on top and
  // with the keyboard, as any new window does. Not again at once: hiding it
  // may itself make the compositor activate the window behind.
  if (!reshown_.isValid() || reshown_.elapsed() > kReshowQuietMs) {
    reshown_.start();
    frontExposed_ = false;
    front->hide();
    front->show();
  }
  front->activateWindow();
}

void GameHost::PauseForLeaving() {
  if (!ending_ && game_->InPlay()) KeyPress('p');
}

void GameHost::Click(WindowId window, const std::string& control) {
  const std::string& name = game_->ui[window].name;
  Feed("click " + name + "." + control,
       [&]() -> std::string { return game_->Click(name, control) ? "" : ReachName(game_->ReachOf(name, control)); });
}

void GameHost::Check(WindowId window, const std::string& control, bool ticked) {
  const std::string& name = game_->ui[window].name;
  Feed("check " + name + "." + control + (ticked ? " 1" : " 0"), [&]() -> std::string {
    return game_->SetCheck(name, control, ticked ? 1 : 0) ? "" : ReachName(game_->ReachOf(name, control));
  });
}

void GameHost::Hover(WindowId window, const std::string& control) {
  const std::string& name = game_->ui[window].name;
  Feed("hover " + name + (control.empty() ? "" : "." + control), [&]() -> std::string {
    return game_->Hover(name, control) || !game_->BehindModal(name) ? "" : ReachName(Reach::BehindModal);
  });
}

void GameHost::CloseWindow(WindowId window) {
  Feed("close " + game_->ui[window].name,
       [&]() -> std::string { return game_->CloseWindow(window) ? "" : game_->CloseRefusal(window); });
}

void GameHost::KeyPress(char key) {
  Feed(std::string("press ") + key, [&] {
    game_->KeyPress(key);
    return std::string();
  });
}

bool GameHost::DialogKey(const QKeyEvent& key) {
  const bool pressed = key.type() == QEvent::KeyPress;
  const auto& order = game_->ui.Order();
  if (pressed && !key.isAutoRepeat() && !order.empty()) {
    const WindowId front = order.front();
    const bool dialog = IsDialog(front);
    const Window& box = game_->ui[WindowId::msgbox];
    const bool notice = front == WindowId::msgbox && !box.Find("no")->visible;
    // Return takes the one way out of a dialog that has only one; it never
    // answers a question or buys anything.
    const bool oneWayOut = front == WindowId::opts || front == WindowId::about || notice;
    const bool enter = key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
    if (((key.key() == Qt::Key_Escape && dialog) || (enter && oneWayOut)) && TakePress()) {
      CloseWindow(front);
      return true;
    }
  }
  // Nothing else on these windows answers the keyboard: no key presses a
  // button, ticks a box or moves a focus.
  switch (key.key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right: return true;
    default: return false;
  }
}

double GameHost::FullScreenZoom(QSize screen, QSize layout) {
  const double fit = std::min(static_cast<double>(screen.width()) / layout.width(),
                              static_cast<double>(screen.height()) / layout.height());
  return std::max(1.0, std::floor(fit * 8) / 8);
}

const QImage& GameHost::Picture(const std::string& name, double scale) {
  const auto key = std::make_pair(name, scale);
  if (auto it = pictures_.find(key); it != pictures_.end()) return it->second;
  QImage& out = pictures_[key];
  QElapsedTimer drawing;
  drawing.start();
  for (PictureEntry entry : PictureList()) {
    if (entry.name != name) continue;
    auto size = [scale](int v) { return static_cast<int>(std::ceil(v * scale)); };
    entry.width = size(entry.width);
    entry.height = size(entry.height);
    Surface shop;
    int x = 0, y = 0;
    if (std::sscanf(entry.mode.c_str(), "onshop:%d:%d", &x, &y) == 2) {
      shop.img = Picture("shop", scale);
      entry.mode = "onshop:" + std::to_string(std::lround(x * scale)) + ":" + std::to_string(std::lround(y * scale));
    }
    out = RenderPicture(entry, ":/art", &shop).img;
  }
  if (FrameReport* report = FrameReport::Get()) report->PictureDrawn(name, scale, drawing.elapsed());
  return out;
}

void GameHost::StepZoom(int by) {
  // As far as the screen allows: every window of the game must fit on it.
  int widest = 0, tallest = 0;
  for (int i = 0; i < kWindowCount; ++i) {
    widest = std::max(widest, game_->ui[static_cast<WindowId>(i)].width);
    tallest = std::max(tallest, game_->ui[static_cast<WindowId>(i)].height);
  }
  const QRect free = FreeScreen();
  const int count = static_cast<int>(std::size(kZoomSteps));
  int at = 0;
  for (int i = 0; i < count; ++i)
    if (kZoomSteps[i] <= zoom_) at = i;
  const int to = std::max(0, std::min(count - 1, at + by));
  const double z = kZoomSteps[to];
  if (to > at && (widest * z > free.width() || tallest * z > free.height())) return;
  zoom_ = z;
  for (auto& v : views_)
    if (v) v->SetZoom(zoom_);
  ForgetUnusedPictures();
}

void GameHost::ForgetUnusedPictures() {
  // A 4x shop alone is tens of megabytes: keep only the sizes in use.
  std::vector<double> inUse;
  for (auto& v : views_)
    if (v) inUse.push_back(v->Zoom() * v->devicePixelRatioF());
  std::erase_if(pictures_, [&inUse](const auto& entry) {
    return std::find(inUse.begin(), inUse.end(), entry.first.second) == inUse.end();
  });
}

bool GameHost::ZoomKey(const QKeyEvent& key) {
  const bool ctrl = key.modifiers() & Qt::ControlModifier;
  const bool alt = key.modifiers() & Qt::AltModifier;
  const int k = key.key();
  const bool enter = k == Qt::Key_Return || k == Qt::Key_Enter;
  const bool zoomIn = ctrl && (k == Qt::Key_Equal || k == Qt::Key_Plus);
  const bool zoomOut = ctrl && (k == Qt::Key_Minus || k == Qt::Key_Underscore);
  const bool full = k == Qt::Key_F11 || (alt && enter);
  if (!zoomIn && !zoomOut && !full) return false;
  const bool pressed = key.type() == QEvent::KeyPress;
  // Letting go of Enter still reaches the game, so its Enter is never left held.
  if (!pressed) return !enter;
  if (key.isAutoRepeat()) return true;
  if (FrameReport* report = FrameReport::Get())
    report->Begin(QString::fromLatin1(zoomIn ? "Ctrl+=" : zoomOut ? "Ctrl+-" : k == Qt::Key_F11 ? "F11" : "Alt+Enter"));
  if (zoomIn || zoomOut) StepZoom(zoomIn ? 1 : -1);
  WindowView* form1 = views_[static_cast<size_t>(WindowId::Form1)].get();
  if (full && form1 && game_->ui[WindowId::Form1].visible) {
    form1->SetFullScreen(!form1->FullScreen());
    ForgetUnusedPictures();
  }
  Restack();
  return true;
}

bool GameHost::TestKey(const QKeyEvent& key) {
  if (!testKeys_ || key.type() != QEvent::KeyPress || key.isAutoRepeat()) return false;
  std::optional<TestJump> jump;
  if (key.key() == Qt::Key_F9) {  // the target is met and the clock about to run out
    jump = TestJump::TargetMet;
  } else if (key.key() == Qt::Key_F10) {  // this is the last trip
    jump = TestJump::LastTrip;
  } else if (key.key() == Qt::Key_F8) {  // the clock about to run out
    jump = TestJump::ClockOut;
  } else if (key.key() == Qt::Key_F7) {  // the play field as drawn, at 1x and at the screen's pixels
    const std::string folder = DumpFolder();
    large_.DrawnAt1x().save(QString::fromStdString(folder + "/field-1x.ppm"));
    if (!large_.Field().isNull()) large_.Field().save(QString::fromStdString(folder + "/field-large.ppm"));
    return true;
  } else {
    return false;
  }
  Feed(std::string("jump ") + kTestJumpRows[static_cast<size_t>(*jump)].name, [&] {
    game_->TakeJump(*jump);
    return std::string();
  });
  return true;
}

bool GameHost::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
      if (ending_) return true;
      auto* key = static_cast<QKeyEvent*>(event);
      if (ZoomKey(*key)) return true;
      if (TestKey(*key)) return true;
      const bool pressed = event->type() == QEvent::KeyPress;
      WindowView* form1 = views_[static_cast<size_t>(WindowId::Form1)].get();
      // On Wayland the keys belong to the window the game has in front,
      // whichever of its windows the keyboard is on (a compositor may leave
      // it on the game window behind a dialog).
      const auto& order = game_->ui.Order();
      const bool gameInFront = !wayland_ || (!order.empty() && order.front() == WindowId::Form1);
      if (!form1 || QApplication::activeWindow() != form1->Top() || !gameInFront) return DialogKey(*key);
      if (pressed && !key->isAutoRepeat() && (key->text() == "p" || key->text() == "P")) {
        KeyPress(key->text().toStdString()[0]);
        return true;
      }
      // Escape pauses and resumes as P does (players reach for it to stop a
      // game), but not at once after it closed a dialog in front of the trip.
      if (key->key() == Qt::Key_Escape) {
        if (pressed && !key->isAutoRepeat() && TakePress()) KeyPress('p');
        return true;
      }
      // The game's keys belong to the game, never to a focused button.
      // A key counts for the trip only from a press made while the trip is
      // played (the harness keeps the same rule, platform/play_keys.h).
      return keys_.Handle(*key, pressed && game_->InPlay());
    }
    case QEvent::ApplicationStateChange:
      keys_.ReleaseAll();
      // Coming back to the program is a window coming to the front too.
      if (QGuiApplication::applicationState() == Qt::ApplicationActive) {
        guard_.FrontChanged(since_.elapsed());
      } else {
        // Only a real leave: while one of the game's windows hides and the
        // next comes up, a window manager may leave none active for a moment.
        QTimer::singleShot(kLeaveSettleMs, this, [this] {
          if (QGuiApplication::applicationState() != Qt::ApplicationActive) PauseForLeaving();
        });
      }
      return false;
    case QEvent::WindowStateChange:
      if (QWidget* form1 = View(WindowId::Form1)->Top(); watched == form1 && form1->isMinimized()) PauseForLeaving();
      return false;
    case QEvent::WindowDeactivate: keys_.ReleaseAll(); return false;
    case QEvent::WindowActivate:
      // After the activation has been delivered: the front window may be
      // one step behind the game (a dialog closing in the same turn).
      if (wayland_) QTimer::singleShot(0, this, [this] { KeepFrontActive(); });
      return false;
    case QEvent::Expose: {
      // A compositor only activates a window it has mapped: the front window
      // asks again once it is on the screen. Delivered to the window's
      // handle, not to the widget.
      if (!wayland_ || frontExposed_ || shownFront_ < 0) return false;
      QWidget* front = View(static_cast<WindowId>(shownFront_))->Top();
      if (watched == front->windowHandle() && front->windowHandle()->isExposed()) {
        frontExposed_ = true;
        if (QApplication::activeWindow() != front) QTimer::singleShot(0, front, [front] { front->activateWindow(); });
      }
      return false;
    }
    default: return QObject::eventFilter(watched, event);
  }
}

}  // namespace tw
