// The window's keys: Find, Go to line, and a key for each command.
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>

#include "app/form1.h"
#include "app/pane_frame.h"

namespace idn {

void Form1::addShortcuts() {
  // The left pane is the target until a pane first gets the focus, so lastPane is set before a
  // shortcut can use it.
  lastPane = textBox1;
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
    // Focus that goes to a button or a dialog changes nothing here, so Ctrl+O, Ctrl+S and the
    // search still act on the pane used last.
    if (now == textBox1 || now == textBox2) lastPane = static_cast<ListPane*>(now);
  });
  const auto add = [this](QKeySequence keys, auto act) {
    connect(new QShortcut(keys, this), &QShortcut::activated, this, act);
  };
  add(QKeySequence(Qt::CTRL | Qt::Key_E), [this] { button1_Click(); });
  add(QKeySequence(Qt::CTRL | Qt::Key_D), [this] { button2_Click(); });
  add(QKeySequence(Qt::CTRL | Qt::Key_O), [this] { load(lastPane); });
  add(QKeySequence(Qt::CTRL | Qt::Key_S), [this] { save(lastPane); });
  add(QKeySequence(Qt::CTRL | Qt::Key_F), [this] { find(); });
  add(QKeySequence(Qt::Key_F3), [this] { findAgain(true); });
  add(QKeySequence(Qt::SHIFT | Qt::Key_F3), [this] { findAgain(false); });
  add(QKeySequence(Qt::CTRL | Qt::Key_G), [this] { goToLine(); });
  button1->setToolTip(QStringLiteral("Encode every name of the left list (Ctrl+E)"));
  button2->setToolTip(QStringLiteral("Decode every name of the right list (Ctrl+D)"));
  button3->setToolTip(QStringLiteral("Save the left list (Ctrl+S in the left pane)"));
  button4->setToolTip(QStringLiteral("Save the right list (Ctrl+S in the right pane)"));
  linkLabel1->setToolTip(QStringLiteral("Load a list into the left pane (Ctrl+O in the pane)"));
  linkLabel2->setToolTip(QStringLiteral("Load a list into the right pane (Ctrl+O in the pane)"));
}

void Form1::find() {
  ListPane* pane = lastPane;
  const std::optional<FindRequest> request = dialogs.askFind(lastFind);
  if (!request) return;
  lastFind = *request;
  // The pane is taken before the dialog opens, and gets the focus back once there is something to
  // search for. A cancelled dialog changes neither lastFind nor the focus.
  pane->setFocus();
  findAgain(true);
}

void Form1::findAgain(bool forward) {
  // F3 before any search has no text to look for, so it asks for one; find() comes back here once
  // lastFind is filled.
  if (lastFind.text.isEmpty()) return find();
  const Qt::CaseSensitivity cs = lastFind.matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
  if (lastPane->find(lastFind.text, cs, forward)) return;
  lastCommand = QStringLiteral("\u201c%1\u201d not found").arg(lastFind.text);
  showCounts();
}

void Form1::goToLine() {
  ListPane* pane = lastPane;
  // The dialog counts lines from 1 and the pane from 0.
  const std::optional<qsizetype> line =
      dialogs.askLine(pane->cursorPosition().line + 1, pane->lineCount());
  if (!line) return;
  pane->setFocus();
  pane->setCursorPosition({std::clamp<qsizetype>(*line, 1, pane->lineCount()) - 1, 0});
}

}  // namespace idn
