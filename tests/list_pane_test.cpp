// The list pane as a text box, driven inside the real window: selection by keys and mouse, the
// clipboard, dropped text, undo, input methods, wrapping, scrolling and the context menu.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QWheelEvent>
#include <memory>

#include "tests/list_pane_fixture.h"

namespace idn::test {
namespace {

using Position = ListPane::Position;

// Drives the left pane with key, mouse, drag, wheel and input-method events and checks its text,
// cursor and selection after each step. Steps build on one another, so the cursor or selection
// left by one is where the next begins. Tests that need text set it first, which puts the cursor
// at the start and leaves nothing to undo. Positions count lines and columns from 0, while
// selectLine counts from 1. The clipboard belongs to the whole application, so tests fill it
// themselves before they paste or read it.
TEST_F(ListPaneTest, KeysMoveAndSelect) {
  pane->setPlainText(QStringLiteral("first.de\nfirst.com\nthird.de"));
  key(Qt::Key_Right, Qt::ShiftModifier);
  key(Qt::Key_Right, Qt::ShiftModifier);
  EXPECT_EQ(pane->selectedText(), QStringLiteral("fi"));
  // Down keeps column 2 and the selection's fixed end at the start of the text, so the whole first
  // line and "fi" of the second are selected.
  key(Qt::Key_Down, Qt::ShiftModifier);
  EXPECT_EQ(pane->selectedText(), QStringLiteral("first.de\nfi"));
  key(Qt::Key_End);
  EXPECT_EQ(pane->cursorPosition(), (Position{1, 9}));
  EXPECT_FALSE(pane->hasSelection());
  // The cursor now stands before the selection's fixed end, yet the selected text still reads in
  // text order.
  key(Qt::Key_Home, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(pane->selectedText(), QStringLiteral("first.de\nfirst.com"));
  key(Qt::Key_End, Qt::ControlModifier);
  key(Qt::Key_Backspace, Qt::ControlModifier);  // a word at a time
  EXPECT_EQ(pane->lineText(2), QStringLiteral("third."));
  key(Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(pane->selectedText(), pane->toPlainText());
  key(Qt::Key_Delete);
  EXPECT_EQ(pane->toPlainText(), QString());
}

TEST_F(ListPaneTest, ClickGivesThePaneFocus) {
  // The fixture gave the left pane focus, so the click has to move it.
  QTest::mouseClick(right()->viewport(), Qt::LeftButton, {}, {10, 5});
  EXPECT_EQ(QApplication::focusWidget(), right());
}

TEST_F(ListPaneTest, UpAndDownKeepTheirColumnThroughAShortLine) {
  // The first and third lines are alike, so the same distance from the left edge is also the same
  // column, whatever the font.
  pane->setPlainText(QStringLiteral("long.example.de\nx\nlong.example.de"));
  pane->setCursorPosition({0, 10});
  key(Qt::Key_Down);
  // "x" has no column 10, so the cursor stops at its end, but the column aimed at is remembered
  // for the next Down.
  EXPECT_EQ(pane->cursorPosition(), (Position{1, 1}));
  key(Qt::Key_Down);
  EXPECT_EQ(pane->cursorPosition(), (Position{2, 10}));
  // Left goes from column 10 to 9, and 9 is then what both Ups aim for, past the short line again.
  key(Qt::Key_Left);  // any other key sets out anew
  key(Qt::Key_Up);
  key(Qt::Key_Up);
  EXPECT_EQ(pane->cursorPosition(), (Position{0, 9}));
}

TEST_F(ListPaneTest, MouseSelectsByDraggingAndWordsByDoubleClick) {
  pane->setPlainText(QStringLiteral("bücher.de\nexample.com"));
  mouse(QEvent::MouseButtonPress, pointOf({0, 2}), Qt::LeftButton);
  mouse(QEvent::MouseMove, pointOf({1, 3}), Qt::LeftButton);
  // The buttons given are those still held after the event, so a release carries none while the
  // move before it carries the left one.
  mouse(QEvent::MouseButtonRelease, pointOf({1, 3}), Qt::NoButton);
  EXPECT_EQ(pane->selectedText(), QStringLiteral("cher.de\nexa"));

  // A plain click clears the dragged selection first, so the word selected below is the work of
  // the double click alone.
  mouse(QEvent::MouseButtonPress, pointOf({1, 1}), Qt::LeftButton);
  mouse(QEvent::MouseButtonRelease, pointOf({1, 1}), Qt::NoButton);
  EXPECT_FALSE(pane->hasSelection());
  mouse(QEvent::MouseButtonDblClick, pointOf({1, 2}), Qt::LeftButton);
  EXPECT_EQ(pane->selectedText(), QStringLiteral("example"));
}

TEST_F(ListPaneTest, ClipboardCutCopyPaste) {
  pane->setPlainText(QStringLiteral("a.de\nb.de"));
  pane->selectLine(2);
  key(Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("b.de"));
  pane->selectLine(1);
  key(Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("a.de"));
  // Selecting a line leaves out its line break, so cutting it leaves an empty line behind, and the
  // paste below goes into that line.
  EXPECT_EQ(pane->toPlainText(), QStringLiteral("\nb.de"));
  // Each CR LF pair must arrive as a single line break.
  QApplication::clipboard()->setText(QStringLiteral("x.de\r\ny.de"));
  key(Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(pane->toPlainText(), QStringLiteral("x.de\ny.de\nb.de"));
}

// A paste of a long list is split apart on a worker thread, into the middle of a line too.
TEST_F(ListPaneTest, LongPasteArrivesWholeAndUndoes) {
  // Each name is 19 characters with its line break, so 70000 of them make 1330000, above the
  // 1048576 asserted below.
  QString list;
  for (int i = 0; i < 70000; ++i)
    list += QStringLiteral("name%1.example\n").arg(i, 6, 10, QChar(u'0'));
  ASSERT_GT(list.size(), 1 << 20);
  pane->setPlainText(QStringLiteral("ab"));
  pane->setCursorPosition({0, 1});
  QApplication::clipboard()->setText(list);
  key(Qt::Key_V, Qt::ControlModifier);
  // Comparing inside EXPECT_TRUE keeps a failure from printing two texts of over a million
  // characters. The text is read straight after the key, with no wait in between.
  EXPECT_TRUE(pane->toPlainText() == QStringLiteral("a") + list + QStringLiteral("b"));
  // The list ends in a line break, so the cursor comes to stand on a line of its own, just before
  // the "b".
  EXPECT_EQ(pane->cursorPosition(), (Position{70000, 0}));
  key(Qt::Key_A, Qt::ControlModifier);
  key(Qt::Key_V, Qt::ControlModifier);  // over everything
  EXPECT_TRUE(pane->toPlainText() == list);
  // Each paste is one step: the first undo brings back the list between "a" and "b", the second
  // the bare "ab". Selecting all adds no step.
  key(Qt::Key_Z, Qt::ControlModifier);
  key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(pane->toPlainText(), QStringLiteral("ab"));
}

TEST_F(ListPaneTest, DroppedTextGoesWhereItFalls) {
  pane->setPlainText(QStringLiteral("a.de\nb.de"));
  QMimeData data;
  data.setText(QStringLiteral("new.de\n"));
  const QPoint at = pointOf({1, 0});
  QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  // Starts the event as refused, so that it counts as accepted below only if the pane took it.
  enter.ignore();
  QApplication::sendEvent(pane->viewport(), &enter);
  ASSERT_TRUE(enter.isAccepted());
  QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(pane->viewport(), &drop);
  EXPECT_EQ(pane->toPlainText(), QStringLiteral("a.de\nnew.de\nb.de"));
}

TEST_F(ListPaneTest, UndoTakesBackATypedRunThenRedoes) {
  pane->setPlainText(QStringLiteral("a.de"));
  key(Qt::Key_End);
  type(QStringLiteral("xyz"));
  key(Qt::Key_Return);
  type(QStringLiteral("b.de"));
  EXPECT_EQ(pane->toPlainText(), QStringLiteral("a.dexyz\nb.de"));
  // There are three steps to take back: the run "xyz", the line break, and the run "b.de". Return
  // ends the first run, so this undo removes just the last.
  key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(pane->toPlainText(), QStringLiteral("a.dexyz\n"));
  key(Qt::Key_Z, Qt::ControlModifier);
  key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(pane->toPlainText(), QStringLiteral("a.de"));
  EXPECT_FALSE(pane->isUndoAvailable());  // setPlainText is no edit to undo
  // Ctrl+Shift+Z and Ctrl+Y both redo, and can be mixed on the same steps.
  key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(pane->toPlainText(), QStringLiteral("a.dexyz"));
  key(Qt::Key_Y, Qt::ControlModifier);
  key(Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(pane->toPlainText(), QStringLiteral("a.dexyz\nb.de"));
}

TEST_F(ListPaneTest, InputMethodComposesThenCommits) {
  pane->setPlainText(QStringLiteral(".jp"));
  pane->setCursorPosition({0, 0});
  // The cursor attribute puts the caret after the third composed letter; its length of 1 makes it
  // visible, where 0 would hide it.
  QInputMethodEvent compose(QStringLiteral("rei"), {{QInputMethodEvent::Cursor, 3, 1, {}}});
  QApplication::sendEvent(pane, &compose);
  EXPECT_EQ(pane->toPlainText(), QStringLiteral(".jp"));  // composing is not yet text
  EXPECT_TRUE(query(Qt::ImEnabled).toBool());
  const QRect caret = query(Qt::ImCursorRectangle).toRect();
  EXPECT_TRUE(pane->rect().contains(caret.center()));

  // This event has no composing text, so it ends the composition as it commits: "rei" is replaced
  // and never reaches the text.
  QInputMethodEvent commit;
  commit.setCommitString(q(u"例"));
  QApplication::sendEvent(pane, &commit);
  EXPECT_EQ(pane->toPlainText(), q(u"例.jp"));
  EXPECT_EQ(query(Qt::ImSurroundingText).toString(), q(u"例.jp"));
  EXPECT_EQ(query(Qt::ImCursorPosition).toInt(), 1);
  EXPECT_EQ(query(Qt::ImTextAfterCursor).toString(), QStringLiteral(".jp"));
  EXPECT_TRUE(query(Qt::ImHints).toInt() & Qt::ImhMultiLine);
}

// A long name wraps onto several visual lines but stays one line: one number, one name.
TEST_F(ListPaneTest, LongLinesWrapAndStayOneLine) {
  const QString name = QStringLiteral("xn--") + QString(300, u'a') + QStringLiteral(".de");
  pane->setPlainText(name + QStringLiteral("\nnext.de"));
  pane->setCursorPosition({0, 0});
  // Down goes by visual lines, so the cursor lands further along the same name rather than on
  // "next.de".
  key(Qt::Key_Down);
  EXPECT_EQ(pane->cursorPosition().line, 0);
  EXPECT_GT(pane->cursorPosition().column, 0);
  EXPECT_GT(pane->cursorRect(pane->cursorPosition()).top(), pane->cursorRect({0, 0}).top());
  key(Qt::Key_End, Qt::ControlModifier);
  // The wrapped name still counts as one line, so the last line is number 1.
  EXPECT_EQ(pane->cursorPosition(), (Position{1, 7}));
  EXPECT_EQ(pane->toPlainText(), name + QStringLiteral("\nnext.de"));
}

// A line of a megabyte without break points once froze the pane for over a minute while it
// was laid out; it shows its start and stays whole for editing and saving.
TEST_F(ListPaneTest, HugeLineStaysWholeAndMovesWithItsNeighbours) {
  const QString huge = QStringLiteral("xn--") + QString(1 << 20, u'a');
  pane->setPlainText(huge + QStringLiteral("\nx.de"));
  // Painting at once makes the pane lay out the huge line before the keys are tried.
  pane->viewport()->repaint();
  pane->setCursorPosition({0, 0});
  key(Qt::Key_End);  // the end of the first visual line
  EXPECT_EQ(pane->cursorPosition().line, 0);
  EXPECT_LT(pane->cursorPosition().column, 100);
  pane->setCursorPosition({1, 0});
  // Return before "x.de" adds an empty line and moves "x.de" down, and the huge line above must
  // not lose a character.
  key(Qt::Key_Return);
  EXPECT_TRUE(pane->toPlainText() == huge + QStringLiteral("\n\nx.de"));
}

TEST_F(ListPaneTest, ScrollsByLinesAndKeepsTheCursorInView) {
  QString list;
  // The last line break opens an empty line, so the pane holds 1001 lines.
  for (int i = 1; i <= 1000; ++i) list += QStringLiteral("name%1.de\n").arg(i);
  pane->setPlainText(list);
  QScrollBar* bar = pane->verticalScrollBar();
  EXPECT_EQ(bar->value(), 0);
  EXPECT_GT(bar->maximum(), 950);

  pane->selectLine(900);
  const qsizetype topLine = pane->positionAtPoint({0, 0}).line;
  EXPECT_GT(topLine, 850);
  EXPECT_LE(topLine, 899);
  // The bar's share of its range should match the top line's share of the list, within three
  // hundredths.
  EXPECT_NEAR(double(bar->value()) / bar->maximum(), double(topLine) / 1000, 0.03);
  EXPECT_TRUE(
      pane->viewport()->geometry().contains(pane->cursorRect(pane->cursorPosition()).center()));

  key(Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(bar->value(), bar->maximum());
  const QPoint at = pane->viewport()->rect().center();
  // An angle of 120 is one notch of the wheel away from the user, which scrolls up from the end.
  QWheelEvent wheel(at, pane->viewport()->mapToGlobal(at), {}, {0, 120}, Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(pane->viewport(), &wheel);
  EXPECT_LT(bar->value(), bar->maximum());
}

TEST_F(ListPaneTest, ContextMenuOffersTheEditingCommands) {
  pane->setPlainText(QStringLiteral("a.de"));
  // The caller owns the menu it gets, so the test deletes it.
  const std::unique_ptr<QMenu> menu(pane->createContextMenu());
  const auto action = [&](const char* text) -> QAction* {
    for (QAction* each : menu->actions()) {
      // Menu texts may carry an ampersand marking the shortcut letter, which is taken out before
      // comparing.
      if (each->text().remove(u'&') == QString::fromLatin1(text)) return each;
    }
    ADD_FAILURE() << text;
    return nullptr;
  };
  // Nothing is selected and nothing has been edited yet, so there is nothing to copy or undo.
  EXPECT_FALSE(action("Copy")->isEnabled());
  EXPECT_FALSE(action("Undo")->isEnabled());
  action("Select All")->trigger();
  EXPECT_EQ(pane->selectedText(), QStringLiteral("a.de"));
  const std::unique_ptr<QMenu> again(pane->createContextMenu());
  for (QAction* each : again->actions()) {
    // Triggering a disabled action does nothing, so the emptied text also shows that Cut is
    // enabled in a menu made while text is selected.
    if (each->text().remove(u'&') == QStringLiteral("Cut")) each->trigger();
  }
  EXPECT_EQ(pane->toPlainText(), QString());
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("a.de"));
}

}  // namespace
}  // namespace idn::test
