// What assistive tools read of the list pane and edit in it, through Qt's accessibility
// interfaces.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAccessible>
#include <utility>

#include "tests/list_pane_fixture.h"
#include "tests/named_case.h"

namespace idn::test {
namespace {

using idn::test::PrintTo;

// Sets text in the list pane, then reads and changes it through the interfaces that Qt hands to
// assistive tools, comparing both sides. Offsets run over the whole text in UTF-16 units, a line
// break counting as one, so in "bücher.de\nx.de" the "x" has offset 10. One test goes both ways
// through selection, geometry and insertion; two parameterised ones probe ranges that leave the
// text and the empty place behind its last character.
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
  // Both start at 0, which is not the expected answer, so 2 and 6 can only come from the call.
  int start = 0, end = 0;
  text->selection(0, &start, &end);
  EXPECT_EQ(std::pair(start, end), std::pair(2, 6));
  const QRect x = text->characterRect(10);
  // One pixel right of the middle, the nearest gap between letters could be the one after "x",
  // offset 11; the answer must be the character under the point.
  EXPECT_EQ(text->offsetAtPoint(x.center() + QPoint(1, 0)), 10);
  access->editableTextInterface()->insertText(10, QStringLiteral("new.de\n"));
  EXPECT_EQ(pane->toPlainText(), QStringLiteral("bücher.de\nnew.de\nx.de"));
  // An offset inside a pair stands before the pair.
  pane->setPlainText(q(u"😀.de"));
  // The emoji takes two UTF-16 units, so offset 1 falls between its surrogates; inserting there
  // would split it.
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
// In the row before the start, the literal is broken after \xBC because the hex escape would
// otherwise take the "c" in as another digit.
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
  // As an offset, -1 stands for the end of the text, so it must answer just as 14 does.
  for (const int offset : {14, -1}) {
    int start = 0, end = 0;
    EXPECT_EQ(text->textAtOffset(offset, GetParam(), &start, &end), QString()) << offset;
    EXPECT_EQ(std::pair(start, end), std::pair(14, 14)) << offset;
  }
  int start = 0, end = 0;
  // The unit found differs by boundary, from a lone character to the whole line, but each begins
  // with "x"; comparing one letter fits them all.
  EXPECT_EQ(text->textAtOffset(10, GetParam(), &start, &end).left(1), QStringLiteral("x"));
}
INSTANTIATE_TEST_SUITE_P(Boundaries, ListPaneAccessibleEnd,
                         testing::Values(QAccessible::CharBoundary, QAccessible::WordBoundary,
                                         QAccessible::SentenceBoundary,
                                         QAccessible::LineBoundary));

}  // namespace
}  // namespace idn::test
