// The pane's model on its own, without a widget or an application object: lines, edits, undo,
// marks and what counts as unsaved.
#include "app/line_list.h"

#include <gtest/gtest.h>

namespace idn {
namespace {

using Position = LineList::Position;

// Reads up to the terminating null, so a literal with a null inside it would be cut short there.
QString q(const char16_t* text) { return QString::fromUtf16(text); }

// Loading with setPlainText is no undo step: a list made here has nothing to undo until its first
// edit.
LineList listOf(const QString& text) {
  LineList list;
  list.setPlainText(text);
  return list;
}

TEST(LineList, SplitsWhereTheCoreBreaksLines) {
  // CR LF is one break, while a lone CR and a lone LF are one each. The final LF opens a sixth,
  // empty line.
  const LineList::Lines lines = LineList::split(u"a\r\nb\rc\n\nd\n");
  // Has to stop the test on a mismatch, because the loop indexes `expected` by the size of
  // `lines`.
  ASSERT_EQ(lines.size(), 6u);
  const char16_t* expected[] = {u"a", u"b", u"c", u"", u"d", u""};
  for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i].text, q(expected[i])) << i;
  EXPECT_EQ(LineList::split(u"").size(), 1u);
}

TEST(LineList, EditsAcrossLinesAndUndoesThemInTurn) {
  LineList list = listOf(QStringLiteral("one\ntwo\nthree"));
  // Positions are line and column, both from 0. The range takes "e", all of "two" and "t", which
  // leaves "on" and "hree" around the new text. The cursor ends behind the inserted "Y".
  list.edit({0, 2}, {2, 1}, u"X\nY");
  EXPECT_EQ(list.toPlainText(), QStringLiteral("onX\nYhree"));
  EXPECT_EQ(list.cursorPosition(), (Position{1, 1}));
  list.edit({1, 0}, {1, 0}, u"Z");
  list.undo();
  EXPECT_EQ(list.toPlainText(), QStringLiteral("onX\nYhree"));
  list.undo();
  EXPECT_EQ(list.toPlainText(), QStringLiteral("one\ntwo\nthree"));
  EXPECT_FALSE(list.isUndoAvailable());
  list.redo();
  list.redo();
  EXPECT_EQ(list.toPlainText(), QStringLiteral("onX\nZYhree"));
}

TEST(LineList, TypedCharactersUndoAsOneRun) {
  LineList list;
  // Each pass inserts at the cursor the previous one moved. The last argument, true, lets the
  // edits join into one undo step; without it, as in the test above, each edit is undone alone.
  for (const char16_t* c : {u"a", u"b", u"c"})
    list.edit(list.cursorPosition(), list.cursorPosition(), c, true);
  EXPECT_EQ(list.toPlainText(), QStringLiteral("abc"));
  list.undo();
  EXPECT_EQ(list.toPlainText(), QString());
}

TEST(LineList, ReplacingEveryLineKeepsTheNewMarksAndUndoesWhole) {
  LineList list = listOf(QStringLiteral("a\nb"));
  // markLine counts lines from 1 but isMarked from 0, so this marks "a", the line isMarked(0) asks
  // about.
  list.markLine(1);
  LineList::Lines replacement = LineList::split(u"x\ny\nz");
  replacement[1].marked = true;
  list.replaceLines(std::move(replacement));
  EXPECT_FALSE(list.isMarked(0));
  EXPECT_TRUE(list.isMarked(1));
  list.undo();
  EXPECT_EQ(list.toPlainText(), QStringLiteral("a\nb"));
  EXPECT_FALSE(list.isMarked(0)) << "a mark belongs to the conversion that set it";
}

// The same text again, as converting a list twice gives it, keeps no copy for undo, and undo and
// redo still take back and bring back its marks.
TEST(LineList, ReplacingEveryLineWithTheSameTextUndoesItsMarks) {
  LineList list = listOf(QStringLiteral("a\nb"));
  list.markLine(1);
  LineList::Lines same = LineList::split(u"a\nb");
  same[1].marked = true;
  list.replaceLines(std::move(same));
  // Equal text still counts as a change, so the modified state can't be decided by comparing text.
  EXPECT_TRUE(list.isModified());
  list.undo();
  EXPECT_EQ(list.toPlainText(), QStringLiteral("a\nb"));
  EXPECT_FALSE(list.hasMarks());
  list.redo();
  EXPECT_EQ(list.toPlainText(), QStringLiteral("a\nb"));
  EXPECT_FALSE(list.isMarked(0));
  EXPECT_TRUE(list.isMarked(1));
}

// Split lines share one block; a change to one of them must leave the others as they were.
TEST(LineList, AnEditOfASplitLineLeavesItsNeighbours) {
  LineList list = listOf(QStringLiteral("ab\ncd\ref"));
  // Appending to the middle line would run into "ef" if it wrote into the shared block in place.
  list.edit({1, 2}, {1, 2}, u"XYZ");
  list.edit({0, 0}, {0, 1}, u"");
  EXPECT_EQ(list.toPlainText(), QStringLiteral("b\ncdXYZ\nef"));
  EXPECT_EQ(list.lineText(2).size(), 2);
  EXPECT_EQ(list.lineText(2).utf16()[2], 0) << "a shared line ends in a null";
  list.undo();
  list.undo();
  EXPECT_EQ(list.toPlainText(), QStringLiteral("ab\ncd\nef"));
}

TEST(LineList, AMarkGoesWithAnEditOfItsLineOnly) {
  LineList list = listOf(QStringLiteral("a\nb\nc"));
  list.markLine(1);
  list.markLine(3);
  list.edit({2, 1}, {2, 1}, u"!");
  EXPECT_TRUE(list.isMarked(0));
  EXPECT_FALSE(list.isMarked(2));
  list.edit({0, 0}, {0, 0}, u"\n");  // the marked line moves down a line
  EXPECT_FALSE(list.isMarked(0));
  EXPECT_FALSE(list.isMarked(1));
}

TEST(LineList, MarksAreFoundRoundPastEitherEnd) {
  LineList list = listOf(QStringLiteral("a\nb\nc\nd"));
  EXPECT_EQ(list.nextMark(0, true), std::nullopt);
  list.markLine(2);
  list.markLine(4);
  // Marks 2 and 4 are indices 1 and 3. The search leaves out the line it starts from, so going on
  // from 3 wraps to 1, and going back from 1 wraps to 3.
  EXPECT_EQ(list.nextMark(1, true), 3);
  EXPECT_EQ(list.nextMark(3, true), 1);
  EXPECT_EQ(list.nextMark(1, false), 3);
}

TEST(LineList, OffsetsCountALineBreakBetweenLines) {
  const LineList list = listOf(QStringLiteral("ab\n\ncd"));
  // "ab" and its break make 3, the empty line's break makes 4, and one column into "cd" gives 5.
  EXPECT_EQ(list.offsetOf({2, 1}), 5);
  EXPECT_EQ(list.positionAt(5), (Position{2, 1}));
  // An offset past the text is held to the end of the document.
  EXPECT_EQ(list.positionAt(99), list.documentEnd());
  EXPECT_EQ(list.textBetween({0, 1}, {2, 1}), QStringLiteral("b\n\nc"));
}

TEST(LineList, NeverStandsBetweenTheHalvesOfAPair) {
  LineList list = listOf(q(u"a😀b"));
  // The emoji takes two UTF-16 units, columns 1 and 2, so column 2 would split it. The cursor goes
  // back to its start, not on to 3.
  list.setCursorPosition({0, 2});
  EXPECT_EQ(list.cursorPosition(), (Position{0, 1}));
}

TEST(LineList, EveryChangeCountsAsUnsavedUntilSaved) {
  LineList list;
  EXPECT_FALSE(list.isModified());
  // Unlike setPlainText, which starts a fresh unmodified document, replaceLines is a change to the
  // current one.
  list.replaceLines(LineList::split(u"loaded"));
  EXPECT_TRUE(list.isModified());
  list.setSaved();
  EXPECT_FALSE(list.isModified());
  list.insertText(u"x");
  EXPECT_TRUE(list.isModified());
  list.setPlainText(QStringLiteral("fresh"));
  EXPECT_FALSE(list.isModified());
}

TEST(LineList, FindsAfterTheSelectionRoundPastTheEnd) {
  LineList list = listOf(QStringLiteral("Ab.de\nx.de\nab.de"));
  list.setCursorPosition({0, 1});
  const auto found = list.find(u"ab", Qt::CaseInsensitive, true);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->first, (Position{2, 0}));
  list.setCursorPosition(found->second);
  EXPECT_EQ(list.find(u"ab", Qt::CaseInsensitive, true)->first, (Position{0, 0}));
  EXPECT_EQ(list.find(u"ab", Qt::CaseSensitive, true)->first, (Position{2, 0}))
      << "the only match of that case is the one the cursor stands after";
  list.setCursorPosition({1, 0});
  EXPECT_EQ(list.find(u"AB", Qt::CaseInsensitive, false)->first, (Position{0, 0}));
  EXPECT_EQ(list.find(u"zz", Qt::CaseInsensitive, true), std::nullopt);
}

}  // namespace
}  // namespace idn
