// The real window's key state: auto-repeat never looks like a release, and
// losing the focus lets go of every key.
#include <gtest/gtest.h>

#include "app/qt_services.h"

namespace tw {
namespace {

QKeyEvent KeyEvent(QEvent::Type type, int key, bool autoRepeat = false) {
  return QKeyEvent(type, key, Qt::NoModifier, QString(), autoRepeat);
}

TEST(QtKeys, HeldThroughAutoRepeatAndReleasedOnFocusLoss) {
  QtKeys keys;
  EXPECT_TRUE(keys.Handle(KeyEvent(QEvent::KeyPress, Qt::Key_Space), true));
  EXPECT_TRUE(keys.IsHeld(Key::Space));
  // Auto-repeat sends release and press pairs while the key stays down.
  keys.Handle(KeyEvent(QEvent::KeyRelease, Qt::Key_Space, true), false);
  EXPECT_TRUE(keys.IsHeld(Key::Space));
  keys.Handle(KeyEvent(QEvent::KeyPress, Qt::Key_Space, true), true);
  keys.Handle(KeyEvent(QEvent::KeyRelease, Qt::Key_Space), false);
  EXPECT_FALSE(keys.IsHeld(Key::Space));

  keys.Handle(KeyEvent(QEvent::KeyPress, Qt::Key_Return), true);
  keys.Handle(KeyEvent(QEvent::KeyPress, Qt::Key_Z), true);
  EXPECT_TRUE(keys.IsHeld(Key::Enter));
  keys.ReleaseAll();
  EXPECT_FALSE(keys.IsHeld(Key::Enter));
  EXPECT_FALSE(keys.IsHeld(Key::Z));
  EXPECT_FALSE(keys.Handle(KeyEvent(QEvent::KeyPress, Qt::Key_Q), true));  // not one of the game's keys
}

TEST(QtKeys, TheNineKeys) {
  const std::pair<int, Key> keys[] = {
      {Qt::Key_Left, Key::Left}, {Qt::Key_Right, Key::Right}, {Qt::Key_Space, Key::Space},
      {Qt::Key_Z, Key::Z},       {Qt::Key_X, Key::X},         {Qt::Key_Enter, Key::Enter},
      {Qt::Key_Up, Key::Up},     {Qt::Key_A, Key::A},         {Qt::Key_S, Key::S}};
  for (auto [qt, key] : keys) {
    QtKeys state;
    state.Handle(KeyEvent(QEvent::KeyPress, qt), true);
    EXPECT_TRUE(state.IsHeld(key)) << qt;
  }
}

}  // namespace
}  // namespace tw
