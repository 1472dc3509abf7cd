// Lines taller than a pane, or too long to lay out, in the real window: every part reachable.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollBar>
#include <QWheelEvent>

#include "tests/form1_fixture.h"

namespace idn::test {
namespace {

using Position = ListPane::Position;

// A CSV line of 240 names, as an export gives it: some 5,000 characters, many screenfuls high.
QString csvLine() {
  QStringList names;
  for (int i = 0; i < 240; ++i) names << QStringLiteral("name%1.example.org").arg(i);
  return names.join(u',');
}

class Form1TallLine : public Form1Test {
 protected:
  void SetUp() override {
    Form1Test::SetUp();
    pane = right();
    pane->setPlainText(QStringLiteral("first.de\n") + csvLine() + QStringLiteral("\nlast.de"));
    pane->setFocus();
    const Position foot = pane->positionAtPoint({1, pane->viewport()->height() - 2});
    ASSERT_EQ(foot.line, 1);
    ASSERT_LT(foot.column, csvLine().size() / 3)
        << "the line must be taller than the pane";
  }
  // The place shown at the pane's top left corner.
  Position shownAtTop() { return pane->positionAtPoint({1, 1}); }
  bool cursorShown() {
    return pane->viewport()->geometry().contains(pane->cursorRect(pane->cursorPosition()));
  }
  void wheel(int steps) {
    const QPoint at = pane->viewport()->rect().center();
    QWheelEvent event(at, pane->viewport()->mapToGlobal(at), {}, {0, -120 * steps}, Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(pane->viewport(), &event);
  }

  ListPane* pane = nullptr;
};

// One step once jumped from the line's top past all of it.
TEST_F(Form1TallLine, TheWheelStepsThroughItRowByRow) {
  wheel(1);
  EXPECT_EQ(shownAtTop().line, 1);
  qsizetype column = shownAtTop().column;
  for (int step = 0; step < 5; ++step) {
    wheel(1);
    ASSERT_EQ(shownAtTop().line, 1);
    EXPECT_GT(shownAtTop().column, column);
    column = shownAtTop().column;
  }
  wheel(-6);
  EXPECT_EQ(shownAtTop(), (Position{0, 0}));
}

// The cursor once went down into the hidden part, and what was typed there stayed unseen.
TEST_F(Form1TallLine, KeysKeepTheCursorInView) {
  pane->setCursorPosition({1, 0});
  for (int page = 0; page < 3; ++page) {
    QTest::keyClick(pane, Qt::Key_PageDown);
    EXPECT_EQ(pane->cursorPosition().line, 1) << page;
    EXPECT_TRUE(cursorShown()) << page;
  }
  for (int row = 0; row < 5; ++row) {
    QTest::keyClick(pane, Qt::Key_Down);
    EXPECT_TRUE(cursorShown()) << row;
  }
  QTest::keyClicks(pane, QStringLiteral("typed"));
  EXPECT_TRUE(cursorShown());
  QTest::keyClick(pane, Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(pane->cursorPosition(), (Position{2, 7}));
  EXPECT_TRUE(cursorShown());
  QTest::keyClick(pane, Qt::Key_Home, Qt::ControlModifier);
  EXPECT_EQ(shownAtTop(), (Position{0, 0}));
}

// The thumb once stood at the bottom at the list's top, and dragging it up went to the end.
TEST_F(Form1TallLine, TheScrollBarRunsFromTopToEndWithWhatIsShown) {
  QScrollBar* bar = pane->verticalScrollBar();
  EXPECT_EQ(bar->value(), 0);
  qsizetype previous = -1;
  for (int i = 0; i <= 20; ++i) {
    bar->setValue(bar->maximum() * i / 20);
    const qsizetype shown = pane->offsetOf(shownAtTop());
    EXPECT_GE(shown, previous) << i;
    previous = shown;
  }
  EXPECT_EQ(pane->positionAtPoint({1, pane->viewport()->height() - 2}).line, 2)
      << "at its end the bar shows the list's end";
  bar->setValue(bar->maximum() / 2);
  EXPECT_EQ(shownAtTop().line, 1);
  EXPECT_GT(shownAtTop().column, 0);
  pane->setCursorPosition({0, 0});
  EXPECT_EQ(bar->value(), 0);
}

TEST_F(Form1TallLine, ALongListScrollsAsAShortOne) {
  QString list;
  for (int i = 0; i < 100000; ++i) {
    list += i == 50000 ? csvLine() : QStringLiteral("n%1.de").arg(i);
    list += u'\n';
  }
  pane->setPlainText(list);
  pane->setCursorPosition({50000, 0});
  QTest::keyClick(pane, Qt::Key_PageDown);
  QTest::keyClick(pane, Qt::Key_PageDown);
  EXPECT_EQ(pane->cursorPosition().line, 50000);
  EXPECT_TRUE(cursorShown());
  wheel(1);
  EXPECT_EQ(shownAtTop().line, 50000);
  QTest::keyClick(pane, Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(pane->verticalScrollBar()->value(), pane->verticalScrollBar()->maximum());
}

// Typing at the end of a line of 70,000 characters once landed at offset 65,530, where the
// pane's layout stopped, not where the line ended.
TEST_F(Form1Test, ALineTooLongToShowIsNotEditedWhereTheCursorDoesNotShow) {
  const QString line = QStringLiteral("xn--") + QString(70000, u'a');
  ListPane* pane = left();
  pane->setPlainText(QStringLiteral("a.de\n") + line + QStringLiteral("\nb.de"));
  pane->setFocus();
  const QString before = pane->toPlainText();
  pane->setCursorPosition({1, 0});
  QTest::keyClick(pane, Qt::Key_End, Qt::ControlModifier);
  QTest::keyClick(pane, Qt::Key_Up);
  QTest::keyClick(pane, Qt::Key_End);
  QTest::keyClicks(pane, QStringLiteral("typed"));
  QTest::keyClick(pane, Qt::Key_Backspace);
  pane->setCursorPosition({1, line.size()});
  QTest::keyClicks(pane, QStringLiteral("typed"));
  QTest::keyClick(pane, Qt::Key_Delete);  // would join the next line onto it
  EXPECT_TRUE(pane->toPlainText() == before);

  // Taken away whole, it goes.
  QTest::keyClick(pane, Qt::Key_End, Qt::ControlModifier);
  QTest::keyClick(pane, Qt::Key_Home);
  QTest::keyClick(pane, Qt::Key_Home, Qt::ControlModifier | Qt::ShiftModifier);
  QTest::keyClick(pane, Qt::Key_Delete);
  EXPECT_EQ(pane->toPlainText(), QStringLiteral("b.de"));
}

// Where each visual row of `line` starts, as the pane lays it out.
std::vector<qsizetype> rowStarts(ListPane* pane, qsizetype line) {
  std::vector<qsizetype> starts{0};
  const QString text = pane->lineText(line);
  for (qsizetype i = 1; i < text.size(); ++i) {
    if (pane->cursorRect({line, i}).top() > pane->cursorRect({line, i - 1}).top())
      starts.push_back(i);
  }
  return starts;
}

// An ACE name once wrapped right after "xn--" or in the middle of a label in the 205-pixel pane.
TEST_F(Form1Test, ANameWrapsAfterAFullStop) {
  const QString name = QStringLiteral(
      "xn--mnchen-3ya.xn--bcher-kva.xn--fsqu00a.xn--0zwm56d.xn--e1afmkfd.xn--p1ai.example.de");
  right()->setPlainText(name);
  const std::vector<qsizetype> starts = rowStarts(right(), 0);
  ASSERT_GT(starts.size(), 1u) << "the name must be wider than the pane";
  for (std::size_t i = 1; i < starts.size(); ++i)
    EXPECT_EQ(name[starts[i] - 1], u'.') << "row " << i << " starts at " << starts[i];
}

TEST_F(Form1Test, OnlyALabelWiderThanThePaneBreaksInside) {
  const QString wide = QStringLiteral("xn--") + QString(59, u'a');  // 63 characters
  const QString name = QStringLiteral("a.") + wide + QStringLiteral(".de");
  right()->setPlainText(name);
  const std::vector<qsizetype> starts = rowStarts(right(), 0);
  ASSERT_GE(starts.size(), 3u);
  EXPECT_EQ(starts[1], 2) << "the wide label starts a row of its own";
  EXPECT_NE(name[starts[2] - 1], u'.');  // and is broken where the pane ends
}

}  // namespace
}  // namespace idn::test
