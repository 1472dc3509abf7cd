// The list pane as a text box, driven inside the real window: typing in every script,
// selection by keys and mouse, the clipboard, dropped text, undo, input methods, wrapping,
// scrolling, the context menu and what assistive tools read.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <memory>

#include "tests/form1_fixture.h"
#include "tests/named_case.h"

namespace idn::test {
namespace {

using idn::test::PrintTo;
using Position = ListPane::Position;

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
  QPoint pointOf(Position at) { return pane->cursorRect(at).center() - pane->viewport()->pos(); }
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

struct ScriptCase {
  const char* name;
  const char16_t* text;
};
const ScriptCase SCRIPTS[] = {
    {"Arabic", u"مثال.إختبار"},         {"Hebrew", u"דוגמה.טעסט"},
    {"Devanagari", u"उदाहरण.परीक्षा"},   {"Thai", u"ตัวอย่าง.ไทย"},
    {"Emoji", u"😀👍🏽.example"}, {"Mixed", u"a.مثال.b"},
};
class ListPaneScript : public ListPaneTest, public testing::WithParamInterface<ScriptCase> {};

// A text box we once tried painted a line of pure right-to-left text as nothing at all.
TEST_P(ListPaneScript, TypedTextIsKeptAndPainted) {
  type(q(GetParam().text));
  EXPECT_EQ(pane->toPlainText(), q(GetParam().text));

  pane->clearFocus();  // no cursor in the picture
  const QImage empty = [&] {
    ListPane blank(nullptr);
    blank.resize(pane->size());
    return blank.viewport()->grab().toImage();
  }();
  const QImage painted = pane->viewport()->grab().toImage();
  const QRect line = pane->cursorRect({0, 0}).translated(-pane->viewport()->pos());
  int ink = 0;
  for (int y = line.top(); y <= line.bottom(); ++y) {
    for (int x = 0; x < painted.width(); ++x) ink += painted.pixel(x, y) != empty.pixel(x, y);
  }
  EXPECT_GT(ink, 20);

  // Backspace takes one whole character as shown, never half of a pair.
  pane->setFocus();
  key(Qt::Key_End);
  key(Qt::Key_Backspace);
  const QString left = pane->toPlainText();
  EXPECT_LT(left.size(), q(GetParam().text).size());
  EXPECT_FALSE(!left.isEmpty() && left.back().isHighSurrogate());
}
INSTANTIATE_TEST_SUITE_P(Scripts, ListPaneScript, testing::ValuesIn(SCRIPTS),
                         testing::PrintToStringParamName());

TEST_F(ListPaneTest, KeysMoveAndSelect) {
  pane->setPlainText(QStringLiteral("first.de\nfirst.com\nthird.de"));
  key(Qt::Key_Right, Qt::ShiftModifier);
  key(Qt::Key_Right, Qt::ShiftModifier);
  EXPECT_EQ(pane->selectedText(), QStringLiteral("fi"));
  key(Qt::Key_Down, Qt::ShiftModifier);
  EXPECT_EQ(pane->selectedText(), QStringLiteral("first.de\nfi"));
  key(Qt::Key_End);
  EXPECT_EQ(pane->cursorPosition(), (Position{1, 9}));
  EXPECT_FALSE(pane->hasSelection());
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

// In a right-to-left line the arrow keys move as the text reads: Left goes on into the line.
TEST_F(ListPaneTest, ArrowsFollowARightToLeftLine) {
  pane->setPlainText(q(u"דוגמה.טעסט\nabc"));
  pane->setCursorPosition({0, 0});
  key(Qt::Key_Left);
  EXPECT_EQ(pane->cursorPosition(), (Position{0, 1}));
  key(Qt::Key_Right);
  EXPECT_EQ(pane->cursorPosition(), (Position{0, 0}));
  // The line runs left to right, its second label at the right: the start of that label is the
  // line's right end, and Right goes on from there to the next line.
  pane->setCursorPosition({0, 6});
  key(Qt::Key_Right);
  EXPECT_EQ(pane->cursorPosition(), (Position{1, 0}));
}

// A name whose first label runs right to left once read "إختبار.مثال" beside its ACE form
// "xn--mgbh0fb.xn--kgbechtv": its labels now stand in the ACE form's order, each right to left.
TEST_F(ListPaneTest, ARightToLeftNameShowsItsLabelsInTheOrderOfItsAceForm) {
  const QString name = q(u"مثال.إختبار");  // labels at columns 0-4 and 5-11
  pane->setPlainText(name + QStringLiteral("\nexample.test"));
  const auto x = [&](qsizetype column) { return pane->cursorRect({0, column}).x(); };
  for (qsizetype column = 0; column < 4; ++column) {
    EXPECT_GT(x(column), x(column + 1)) << "the first label reads right to left, " << column;
    EXPECT_LT(x(column), x(11)) << "the first label stands left of the second, " << column;
  }
  for (qsizetype column = 5; column < 11; ++column) EXPECT_GT(x(column), x(column + 1)) << column;

  // Right from the line's left end (the first label's end) passes every column once, left to
  // right on the screen, and goes on to the next line from the right end (the second's start).
  pane->setCursorPosition({0, 4});
  const qsizetype walk[] = {3, 2, 1, 0, 11, 10, 9, 8, 7, 6, 5};
  for (const qsizetype column : walk) {
    const int before = x(pane->cursorPosition().column);
    key(Qt::Key_Right);
    EXPECT_EQ(pane->cursorPosition(), (Position{0, column}));
    EXPECT_GT(x(column), before) << column;
  }
  key(Qt::Key_Right);
  EXPECT_EQ(pane->cursorPosition(), (Position{1, 0}));

  pane->setCursorPosition({0, 4});
  key(Qt::Key_Right, Qt::ShiftModifier);
  key(Qt::Key_Right, Qt::ShiftModifier);
  EXPECT_EQ(pane->selectedText(), name.mid(2, 2));

  // A click on each column's cursor puts the cursor there; past either end, at that end.
  for (qsizetype column = 0; column <= name.size(); ++column) {
    mouse(QEvent::MouseButtonPress, pointOf({0, column}), Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, pointOf({0, column}), Qt::NoButton);
    EXPECT_EQ(pane->cursorPosition(), (Position{0, column}));
  }
  mouse(QEvent::MouseButtonDblClick, pointOf({0, 7}), Qt::LeftButton);
  EXPECT_EQ(pane->selectedText(), name.mid(5));
  mouse(QEvent::MouseButtonPress, {1, pointOf({0, 0}).y()}, Qt::LeftButton);
  EXPECT_EQ(pane->cursorPosition(), (Position{0, 4}));
  mouse(QEvent::MouseButtonPress, {pane->viewport()->width() - 2, pointOf({0, 0}).y()},
        Qt::LeftButton);
  EXPECT_EQ(pane->cursorPosition(), (Position{0, 5}));
}

// Text typed at a label's edge once landed at the far end of the label from the cursor.
TEST_F(ListPaneTest, TypingIntoARightToLeftNameLandsWhereTheCursorShows) {
  const QString name = q(u"مثال.إختبار");
  for (const qsizetype column :
       {qsizetype{0}, qsizetype{2}, qsizetype{4}, qsizetype{5}, qsizetype{11}}) {
    pane->setPlainText(name);
    pane->setCursorPosition({0, column});
    const int shown = pane->cursorRect(pane->cursorPosition()).x();
    type(q(u"ب"));
    EXPECT_EQ(pane->lineText(0), name.left(column) + q(u"ب") + name.mid(column));
    // The typed letter stands between the cursors before and after it, where the cursor was.
    const int before = pane->cursorRect({0, column}).x();
    const int after = pane->cursorRect({0, column + 1}).x();
    EXPECT_LE(std::min(before, after), shown + 1) << column;
    EXPECT_GE(std::max(before, after), shown - 1) << column;
    EXPECT_GT(std::abs(after - before), 2) << column;
  }
}

TEST_F(ListPaneTest, ClickGivesThePaneFocus) {
  QTest::mouseClick(right()->viewport(), Qt::LeftButton, {}, {10, 5});
  EXPECT_EQ(QApplication::focusWidget(), right());
}

TEST_F(ListPaneTest, UpAndDownKeepTheirColumnThroughAShortLine) {
  pane->setPlainText(QStringLiteral("long.example.de\nx\nlong.example.de"));
  pane->setCursorPosition({0, 10});
  key(Qt::Key_Down);
  EXPECT_EQ(pane->cursorPosition(), (Position{1, 1}));
  key(Qt::Key_Down);
  EXPECT_EQ(pane->cursorPosition(), (Position{2, 10}));
  key(Qt::Key_Left);  // any other key sets out anew
  key(Qt::Key_Up);
  key(Qt::Key_Up);
  EXPECT_EQ(pane->cursorPosition(), (Position{0, 9}));
}

TEST_F(ListPaneTest, MouseSelectsByDraggingAndWordsByDoubleClick) {
  pane->setPlainText(QStringLiteral("bücher.de\nexample.com"));
  mouse(QEvent::MouseButtonPress, pointOf({0, 2}), Qt::LeftButton);
  mouse(QEvent::MouseMove, pointOf({1, 3}), Qt::LeftButton);
  mouse(QEvent::MouseButtonRelease, pointOf({1, 3}), Qt::NoButton);
  EXPECT_EQ(pane->selectedText(), QStringLiteral("cher.de\nexa"));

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
  EXPECT_EQ(pane->toPlainText(), QStringLiteral("\nb.de"));
  QApplication::clipboard()->setText(QStringLiteral("x.de\r\ny.de"));
  key(Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(pane->toPlainText(), QStringLiteral("x.de\ny.de\nb.de"));
}

// A paste of a long list is split apart on a worker thread, into the middle of a line too.
TEST_F(ListPaneTest, LongPasteArrivesWholeAndUndoes) {
  QString list;
  for (int i = 0; i < 70000; ++i)
    list += QStringLiteral("name%1.example\n").arg(i, 6, 10, QChar(u'0'));
  ASSERT_GT(list.size(), 1 << 20);
  pane->setPlainText(QStringLiteral("ab"));
  pane->setCursorPosition({0, 1});
  QApplication::clipboard()->setText(list);
  key(Qt::Key_V, Qt::ControlModifier);
  EXPECT_TRUE(pane->toPlainText() == QStringLiteral("a") + list + QStringLiteral("b"));
  EXPECT_EQ(pane->cursorPosition(), (Position{70000, 0}));
  key(Qt::Key_A, Qt::ControlModifier);
  key(Qt::Key_V, Qt::ControlModifier);  // over everything
  EXPECT_TRUE(pane->toPlainText() == list);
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
  key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(pane->toPlainText(), QStringLiteral("a.dexyz\n"));
  key(Qt::Key_Z, Qt::ControlModifier);
  key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(pane->toPlainText(), QStringLiteral("a.de"));
  EXPECT_FALSE(pane->isUndoAvailable());  // setPlainText is no edit to undo
  key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(pane->toPlainText(), QStringLiteral("a.dexyz"));
  key(Qt::Key_Y, Qt::ControlModifier);
  key(Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(pane->toPlainText(), QStringLiteral("a.dexyz\nb.de"));
}

TEST_F(ListPaneTest, InputMethodComposesThenCommits) {
  pane->setPlainText(QStringLiteral(".jp"));
  pane->setCursorPosition({0, 0});
  QInputMethodEvent compose(QStringLiteral("rei"), {{QInputMethodEvent::Cursor, 3, 1, {}}});
  QApplication::sendEvent(pane, &compose);
  EXPECT_EQ(pane->toPlainText(), QStringLiteral(".jp"));  // composing is not yet text
  EXPECT_TRUE(query(Qt::ImEnabled).toBool());
  const QRect caret = query(Qt::ImCursorRectangle).toRect();
  EXPECT_TRUE(pane->rect().contains(caret.center()));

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
  key(Qt::Key_Down);
  EXPECT_EQ(pane->cursorPosition().line, 0);
  EXPECT_GT(pane->cursorPosition().column, 0);
  EXPECT_GT(pane->cursorRect(pane->cursorPosition()).top(), pane->cursorRect({0, 0}).top());
  key(Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(pane->cursorPosition(), (Position{1, 7}));
  EXPECT_EQ(pane->toPlainText(), name + QStringLiteral("\nnext.de"));
}

// A line of a megabyte without break points once froze the pane for over a minute while it
// was laid out; it shows its start and stays whole for editing and saving.
TEST_F(ListPaneTest, HugeLineStaysWholeAndMovesWithItsNeighbours) {
  const QString huge = QStringLiteral("xn--") + QString(1 << 20, u'a');
  pane->setPlainText(huge + QStringLiteral("\nx.de"));
  pane->viewport()->repaint();
  pane->setCursorPosition({0, 0});
  key(Qt::Key_End);  // the end of the first visual line
  EXPECT_EQ(pane->cursorPosition().line, 0);
  EXPECT_LT(pane->cursorPosition().column, 100);
  pane->setCursorPosition({1, 0});
  key(Qt::Key_Return);
  EXPECT_TRUE(pane->toPlainText() == huge + QStringLiteral("\n\nx.de"));
}

TEST_F(ListPaneTest, ScrollsByLinesAndKeepsTheCursorInView) {
  QString list;
  for (int i = 1; i <= 1000; ++i) list += QStringLiteral("name%1.de\n").arg(i);
  pane->setPlainText(list);
  QScrollBar* bar = pane->verticalScrollBar();
  EXPECT_EQ(bar->value(), 0);
  EXPECT_GT(bar->maximum(), 950);

  pane->selectLine(900);
  const qsizetype topLine = pane->positionAtPoint({0, 0}).line;
  EXPECT_GT(topLine, 850);
  EXPECT_LE(topLine, 899);
  EXPECT_NEAR(double(bar->value()) / bar->maximum(), double(topLine) / 1000, 0.03);
  EXPECT_TRUE(
      pane->viewport()->geometry().contains(pane->cursorRect(pane->cursorPosition()).center()));

  key(Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(bar->value(), bar->maximum());
  const QPoint at = pane->viewport()->rect().center();
  QWheelEvent wheel(at, pane->viewport()->mapToGlobal(at), {}, {0, 120}, Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(pane->viewport(), &wheel);
  EXPECT_LT(bar->value(), bar->maximum());
}

TEST_F(ListPaneTest, ContextMenuOffersTheEditingCommands) {
  pane->setPlainText(QStringLiteral("a.de"));
  const std::unique_ptr<QMenu> menu(pane->createContextMenu());
  const auto action = [&](const char* text) -> QAction* {
    for (QAction* each : menu->actions()) {
      if (each->text().remove(u'&') == QString::fromLatin1(text)) return each;
    }
    ADD_FAILURE() << text;
    return nullptr;
  };
  EXPECT_FALSE(action("Copy")->isEnabled());
  EXPECT_FALSE(action("Undo")->isEnabled());
  action("Select All")->trigger();
  EXPECT_EQ(pane->selectedText(), QStringLiteral("a.de"));
  const std::unique_ptr<QMenu> again(pane->createContextMenu());
  for (QAction* each : again->actions()) {
    if (each->text().remove(u'&') == QStringLiteral("Cut")) each->trigger();
  }
  EXPECT_EQ(pane->toPlainText(), QString());
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("a.de"));
}

TEST_F(ListPaneTest, AssistiveToolsReadAndEditTheText) {
  pane->setPlainText(QStringLiteral("bücher.de\nx.de"));
  QAccessibleInterface* access = QAccessible::queryAccessibleInterface(pane);
  ASSERT_NE(access, nullptr);
  EXPECT_EQ(access->role(), QAccessible::EditableText);
  EXPECT_EQ(access->text(QAccessible::Name), QStringLiteral("Unicode names"));
  EXPECT_EQ(access->text(QAccessible::Value), QStringLiteral("bücher.de\nx.de"));
  QAccessibleTextInterface* text = access->textInterface();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->characterCount(), 14);
  EXPECT_EQ(text->text(10, 14), QStringLiteral("x.de"));
  text->setSelection(0, 2, 6);
  EXPECT_EQ(pane->selectedText(), QStringLiteral("cher"));
  int start = 0, end = 0;
  text->selection(0, &start, &end);
  EXPECT_EQ(std::pair(start, end), std::pair(2, 6));
  const QRect x = text->characterRect(10);
  EXPECT_EQ(text->offsetAtPoint(x.center() + QPoint(1, 0)), 10);
  access->editableTextInterface()->insertText(10, QStringLiteral("new.de\n"));
  EXPECT_EQ(pane->toPlainText(), QStringLiteral("bücher.de\nnew.de\nx.de"));
  // An offset inside a pair stands before the pair.
  pane->setPlainText(q(u"😀.de"));
  access->editableTextInterface()->insertText(1, QStringLiteral("a"));
  EXPECT_EQ(pane->toPlainText(), q(u"a😀.de"));
  EXPECT_EQ(QAccessible::queryAccessibleInterface(right())->role(), QAccessible::EditableText);
}

// The text an assistive tool asks for by offsets, as a part of the whole.
struct AccessibleRangeCase {
  const char* name;
  int start, end;
  const char* text;
};
const AccessibleRangeCase ACCESSIBLE_RANGES[] = {
    {"WithinALine", 2, 6, "cher"},
    {"AcrossALineBreak", 7, 11, "de\nx"},
    {"Empty", 5, 5, ""},
    {"PastTheEndStopsThere", 10, 99, "x.de"},
    {"BeforeTheStartStartsThere", -3, 3, "b\xC3\xBC" "c"},
    {"EndBeforeStartReadsToTheEnd", 10, -1, "x.de"},
};
class ListPaneAccessibleRange : public ListPaneTest,
                                public testing::WithParamInterface<AccessibleRangeCase> {};

TEST_P(ListPaneAccessibleRange, IsThatPartOfTheText) {
  pane->setPlainText(QStringLiteral("bücher.de\nx.de"));
  QAccessibleTextInterface* text = QAccessible::queryAccessibleInterface(pane)->textInterface();
  EXPECT_EQ(text->text(GetParam().start, GetParam().end), QString::fromUtf8(GetParam().text));
}
INSTANTIATE_TEST_SUITE_P(Offsets, ListPaneAccessibleRange, testing::ValuesIn(ACCESSIBLE_RANGES),
                         testing::PrintToStringParamName());

// A screen reader asks for the word at the caret, and the caret often stands at the end: the
// window once hung there.
class ListPaneAccessibleEnd : public ListPaneTest,
                              public testing::WithParamInterface<QAccessible::TextBoundaryType> {};

TEST_P(ListPaneAccessibleEnd, NothingStandsAtTheEnd) {
  pane->setPlainText(QStringLiteral("b\u00FCcher.de\nx.de"));
  QAccessibleTextInterface* text = QAccessible::queryAccessibleInterface(pane)->textInterface();
  for (const int offset : {14, -1}) {
    int start = 0, end = 0;
    EXPECT_EQ(text->textAtOffset(offset, GetParam(), &start, &end), QString()) << offset;
    EXPECT_EQ(std::pair(start, end), std::pair(14, 14)) << offset;
  }
  int start = 0, end = 0;
  EXPECT_EQ(text->textAtOffset(10, GetParam(), &start, &end).left(1), QStringLiteral("x"));
}
INSTANTIATE_TEST_SUITE_P(Boundaries, ListPaneAccessibleEnd,
                         testing::Values(QAccessible::CharBoundary, QAccessible::WordBoundary,
                                         QAccessible::SentenceBoundary,
                                         QAccessible::LineBoundary));

}  // namespace
}  // namespace idn::test
