// The list pane with text in every script: typed and painted, and a right-to-left name shown,
// walked through by the arrow keys, clicked and typed into as it reads.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cstdlib>

#include "tests/list_pane_fixture.h"
#include "tests/named_case.h"

namespace idn::test {
namespace {

using idn::test::PrintTo;
using Position = ListPane::Position;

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

}  // namespace
}  // namespace idn::test
