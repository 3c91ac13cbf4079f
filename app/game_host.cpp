#include "app/game_host.h"

#include <QApplication>
#include <QKeyEvent>
#include <chrono>

namespace tw {

namespace {

uint64_t TimeOfDaySeed() { return static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()); }

}  // namespace

GameHost::GameHost(Surfaces& surfaces, const std::string& programFolder)
    : surfaces_(surfaces), random_(TimeOfDaySeed()) {
  game_ = std::make_unique<Game>(Services{tick_, keys_, random_, sound_, surfaces_, programFolder});
  timer_.setSingleShot(true);
  timer_.setTimerType(Qt::PreciseTimer);
  QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
  qApp->installEventFilter(this);
}

GameHost::~GameHost() { qApp->removeEventFilter(this); }

void GameHost::Start() {
  game_->ProgramStart();
  // The windows are made after start-up, when the model holds their layout.
  for (int i = 0; i < kWindowCount - 1; ++i)
    views_[static_cast<size_t>(i)] = std::make_unique<WindowView>(*this, static_cast<WindowId>(i));
  if (auto it = surfaces_.pictures.find("icon"); it != surfaces_.pictures.end())
    QApplication::setWindowIcon(QIcon(QPixmap::fromImage(it->second.img)));
  AfterEvent();
}

void GameHost::Tick() {
  game_->Pump();
  AfterEvent();
}

void GameHost::AfterEvent() {
  SyncViews();
  if (game_->QuitRequested()) {
    timer_.stop();
    QApplication::quit();
    return;
  }
  const int delay = game_->NextWakeDelay();
  if (delay >= 0) {
    timer_.start(delay);
  } else {
    timer_.stop();
  }
}

void GameHost::SyncViews() {
  for (auto& v : views_)
    if (v) v->Sync();
  // A window the game brings to the front comes out in front once; after
  // that the player may switch to other programs without it pushing back.
  const auto& order = game_->ui.Order();
  const int front = order.empty() ? -1 : static_cast<int>(order.front());
  if (front != shownFront_) {
    shownFront_ = front;
    if (front >= 0 && order.front() != WindowId::msgbox) {
      WindowView* view = views_[static_cast<size_t>(front)].get();
      view->raise();
      view->activateWindow();
    }
  }
  SyncMessageBox();
}

void GameHost::SyncMessageBox() {
  const Window& box = game_->ui[WindowId::msgbox];
  if (!box.visible) {
    if (box_) {
      box_->deleteLater();
      box_ = nullptr;
    }
    return;
  }
  if (box_) return;
  const bool yesNo = box.Find("yes")->visible;
  const bool error = box.caption == "Error";
  box_ = new QMessageBox(error ? QMessageBox::Warning : QMessageBox::NoIcon, QString::fromStdString(box.caption),
                         QString::fromStdString(box.Find("text")->caption),
                         yesNo ? (QMessageBox::Yes | QMessageBox::No) : QMessageBox::Ok);
  box_->setWindowModality(Qt::ApplicationModal);
  QObject::connect(box_, &QMessageBox::finished, [this](int result) {
    box_ = nullptr;
    game_->AnswerMessage(result == QMessageBox::Yes  ? Answer::Yes
                         : result == QMessageBox::No ? Answer::No
                                                     : Answer::Ok);
    AfterEvent();
  });
  box_->open();
}

void GameHost::Click(WindowId window, const std::string& control) {
  game_->Click(game_->ui[window].name, control);
  AfterEvent();
}

void GameHost::Check(WindowId window, const std::string& control, bool ticked) {
  game_->SetCheck(game_->ui[window].name, control, ticked ? 1 : 0);
  AfterEvent();
}

void GameHost::Hover(WindowId window, const std::string& control) {
  game_->Hover(game_->ui[window].name, control);
  AfterEvent();
}

void GameHost::CloseGameWindow() {
  game_->CloseGameWindow();
  AfterEvent();
}

bool GameHost::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
      auto* key = static_cast<QKeyEvent*>(event);
      const bool pressed = event->type() == QEvent::KeyPress;
      WindowView* form1 = views_[static_cast<size_t>(WindowId::Form1)].get();
      if (!form1 || QApplication::activeWindow() != form1) return false;
      if (pressed && !key->isAutoRepeat() && (key->text() == "p" || key->text() == "P")) {
        game_->KeyPress(key->text().toStdString()[0]);
        AfterEvent();
        return true;
      }
      // The game's keys belong to the game, never to a focused button.
      return keys_.Handle(*key, pressed);
    }
    case QEvent::ApplicationStateChange:
    case QEvent::WindowDeactivate: keys_.ReleaseAll(); return false;
    default: return QObject::eventFilter(watched, event);
  }
}

}  // namespace tw
