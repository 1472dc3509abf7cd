#pragma once
// What the list pane's tests share: the left pane of a shown window, focused, and keys, mouse and
// input-method queries sent to it as a user's would come.
#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>

#include "tests/form1_fixture.h"

namespace idn::test {

class ListPaneTest : public Form1Test {
 protected:
  void SetUp() override {
    Form1Test::SetUp();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    pane = left();
    pane->setFocus();
  }

  // Sends text the way a keyboard layout of that script does: one key event per character.
  void type(const QString& text) {
    for (const QChar c : text) {
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
      QApplication::sendEvent(pane, &press);
    }
  }
  void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(pane, static_cast<Qt::Key>(key), modifiers);
  }
  // Where a position stands in the viewport, for the mouse.
  QPoint pointOf(ListPane::Position at) {
    return pane->cursorRect(at).center() - pane->viewport()->pos();
  }
  void mouse(QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
    QMouseEvent event(type, at, pane->viewport()->mapToGlobal(at),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(pane->viewport(), &event);
  }

  // What the platform's input method asks the focused pane.
  QVariant query(Qt::InputMethodQuery what) {
    QInputMethodQueryEvent event(what);
    QApplication::sendEvent(pane, &event);
    return event.value(what);
  }

  ListPane* pane = nullptr;
};

}  // namespace idn::test
