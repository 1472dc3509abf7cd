// The window with long lists: every failing line, marks and F8, undo, the status line, the
// line-number margin, quoting in reports, drops and the dialogs' folders.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QMessageBox>
#include <QTimer>
#include <QUrl>
#include <vector>

#include "tests/form1_fixture.h"
#include "tests/named_case.h"

namespace idn::test {
namespace {

using idn::test::PrintTo;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

class Form1Lists : public Form1Test {
 protected:
  // The line F8 (or Shift+F8) moves to, 1-based, and the cursor's selection must be that line.
  int nextMark(ListPane* pane, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(pane, Qt::Key_F8, modifiers);
    const qsizetype line = pane->cursorPosition().line;
    EXPECT_EQ(pane->selectedText(), pane->lineText(line));
    return static_cast<int>(line) + 1;
  }
  void moveTo(ListPane* pane, int line) { pane->setCursorPosition({line - 1, 0}); }
};

// Lines 2, 4 and 6 fail; 1, 3 and 5 convert.
const QString MIXED = QStringLiteral(
    "xn--bcher-kva.de\nxn--ab!.de\nxn--fa-hia.de\nxn--a!.de\n"
    "x.de\nxn--zz!.de");

TEST_F(Form1Lists, SkippingFailingLinesConvertsTheRestAndMarksEachFailure) {
  dialogs.failureAnswer = AfterFailure::SkipFailingLines;
  right()->setPlainText(MIXED);
  left()->setPlainText(QStringLiteral("old text"));
  click("button2");

  // Each failing line stands unchanged in its place, so line N stays beside line N.
  EXPECT_EQ(left()->toPlainText(),
            QStringLiteral("bücher.de\nxn--ab!.de\nfaß.de\nxn--a!.de\nx.de\nxn--zz!.de\n"));
  ASSERT_EQ(dialogs.errors.size(), 1);  // the first failing line, with the choice
  EXPECT_THAT(dialogs.errors[0].toStdString(), StartsWith("Line 2 could not be converted: "));
  ASSERT_EQ(dialogs.informations.size(), 1);
  const std::string summary = dialogs.informations[0].toStdString();
  EXPECT_THAT(summary, StartsWith("3 lines failed"));
  EXPECT_THAT(summary, HasSubstr("Line 2: "));
  EXPECT_THAT(summary, HasSubstr("Line 4: "));
  EXPECT_THAT(summary, HasSubstr("Line 6: "));
  EXPECT_THAT(status().toStdString(), HasSubstr("3 lines failed; 3 names decoded in "));

  // The cursor stands on the first; F8 runs through the others and round again.
  EXPECT_EQ(right()->cursorPosition().line + 1, 2);
  EXPECT_EQ(nextMark(right()), 4);
  EXPECT_EQ(nextMark(right()), 6);
  EXPECT_EQ(nextMark(right()), 2);
  EXPECT_EQ(nextMark(right(), Qt::ShiftModifier), 6);
  moveTo(right(), 5);
  EXPECT_EQ(nextMark(right(), Qt::ShiftModifier), 4);
}

TEST_F(Form1Lists, SummaryListsTheFirstFewFailures) {
  dialogs.failureAnswer = AfterFailure::SkipFailingLines;
  QString list;
  for (int i = 1; i <= 8; ++i) list += QStringLiteral("xn--%1!.de\nok.de\n").arg(i);
  right()->setPlainText(list);
  click("button2");

  ASSERT_EQ(dialogs.informations.size(), 1);
  const std::string summary = dialogs.informations[0].toStdString();
  EXPECT_THAT(summary, HasSubstr("Line 9: "));
  EXPECT_THAT(summary, Not(HasSubstr("Line 11: ")));
  EXPECT_THAT(summary, HasSubstr("and 3 more"));
  EXPECT_EQ(left()->toPlainText(), list);
}

TEST_F(Form1Lists, ContinueKeepsNamesBeforeAndMarksTheFailingLine) {
  right()->setPlainText(MIXED);
  QString behindTheReport;
  dialogs.whileReporting = [&] { behindTheReport = status(); };
  click("button2");
  EXPECT_THAT(behindTheReport.toStdString(), HasSubstr("\nLine 2 failed"));
  EXPECT_EQ(left()->toPlainText(), QStringLiteral("bücher.de\n"));
  EXPECT_TRUE(dialogs.informations.isEmpty());
  EXPECT_THAT(status().toStdString(), HasSubstr("Stopped at line 2; 1 name before it decoded"));
  moveTo(right(), 5);
  EXPECT_EQ(nextMark(right()), 2);  // only the line that stopped it is marked
  EXPECT_EQ(nextMark(right()), 2);
}

TEST_F(Form1Lists, OneSkippedLineIsSummedUpInTheSingular) {
  dialogs.failureAnswer = AfterFailure::SkipFailingLines;
  right()->setPlainText(QStringLiteral("xn--ab!.de\nx.de"));
  click("button2");
  ASSERT_EQ(dialogs.informations.size(), 1);
  EXPECT_THAT(dialogs.informations[0].toStdString(), StartsWith("1 line failed and was left as it was"));
}

TEST_F(Form1Lists, NextConversionClearsOldMarks) {
  right()->setPlainText(MIXED);
  click("button2");
  right()->setPlainText(QStringLiteral("xn--bcher-kva.de\nx.de"));
  click("button2");
  moveTo(right(), 1);
  QTest::keyClick(right(), Qt::Key_F8);
  EXPECT_EQ(right()->cursorPosition().line, 0);
  EXPECT_FALSE(right()->hasSelection());
}

// Ctrl+Z in the pane a command filled brings back what it held, and Ctrl+Y the result again.
struct UndoCase {
  const char* name;
  const char* command;  // a button, or a link that loads list.txt
  bool intoLeft;
};
const UndoCase UNDOS[] = {
    {"EncodeAll", "button1", false},
    {"DecodeAll", "button2", true},
    {"Load", "linkLabel1", true},
};
class Form1Undo : public Form1Lists, public testing::WithParamInterface<UndoCase> {};

TEST_P(Form1Undo, CtrlZBringsBackThePaneBefore) {
  writeBytes(file("list.txt"), "loaded.de\n");
  dialogs.openAnswer = file("list.txt");
  ListPane* target = GetParam().intoLeft ? left() : right();
  ListPane* source = GetParam().intoLeft ? right() : left();
  source->setPlainText(QStringLiteral("faß.de\nxn--bcher-kva.de"));
  target->setPlainText(QStringLiteral("typed\nby hand"));
  if (GetParam().command[0] == 'l') {
    clickLink(GetParam().command);
  } else {
    click(GetParam().command);
  }
  const QString result = target->toPlainText();
  ASSERT_NE(result, QStringLiteral("typed\nby hand"));

  QTest::keyClick(target, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(target->toPlainText(), QStringLiteral("typed\nby hand"));
  QTest::keyClick(target, Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(target->toPlainText(), result);
}
INSTANTIATE_TEST_SUITE_P(Commands, Form1Undo, testing::ValuesIn(UNDOS),
                         testing::PrintToStringParamName());

TEST_F(Form1Lists, StatusLineCountsNamesAndSaysWhatACommandDid) {
  EXPECT_THAT(status().toStdString(), StartsWith("0 names left, 0 right"));
  left()->setPlainText(QStringLiteral("bücher.de\n\n  \nfaß.de\nx.de"));
  click("button1");
  EXPECT_THAT(status().toStdString(), StartsWith("3 names left, 3 right\n3 names encoded in "));

  // Typing updates the counts once the typing pauses.
  left()->setCursorPosition(
      {left()->lineCount() - 1, left()->lineText(left()->lineCount() - 1).size()});
  QTest::keyClick(left(), Qt::Key_Return);
  QTest::keyClicks(left(), QStringLiteral("b.de"));
  EXPECT_TRUE(QTest::qWaitFor([&] { return status().startsWith(QStringLiteral("4 names left")); }));

  writeBytes(file("one.txt"), "a.de\n");
  dialogs.openAnswer = file("one.txt");
  clickLink("linkLabel2");
  EXPECT_EQ(status(), QStringLiteral("4 names left, 1 right\nLoaded one.txt"));
}

TEST_F(Form1Lists, MarginWidensWithTheNumberOfLines) {
  const int digit = left()->fontMetrics().horizontalAdvance(u'9');
  const int few = left()->viewport()->x();
  EXPECT_GE(few, digit);
  left()->setPlainText(QStringLiteral("x.de\n").repeated(12345));
  EXPECT_EQ(left()->viewport()->x(), few + 4 * digit);
  EXPECT_EQ(right()->viewport()->x(), few);  // each pane counts its own lines
}

// A failing line as the report quotes it: nothing in it can reorder or break the box.
struct QuotedCase {
  const char* name;
  QString line;
  const char* shown;  // what the report holds of the line
};
const QuotedCase QUOTED[] = {
    {"BidiOverrideEscaped", q(u"xn--ab!\u202E.de"), "xn--ab!\\u202E.de"},
    {"LineBreakEscaped", q(u"xn--a\u0085b!.de"), "xn--a\\u0085b!.de"},
    {"LineSeparatorEscaped", q(u"xn--ab!\u2028Line 2 could not be converted"),
     "xn--ab!\\u2028Line 2"},
    // 150 emoji are 300 units: the cut must not split a pair.
    {"CutBetweenPairs", q(u"xn--!").append(q(u"😀").repeated(150)), "xn--!😀"},
};
class Form1Quoted : public Form1Lists, public testing::WithParamInterface<QuotedCase> {};

TEST_P(Form1Quoted, ReportEscapesAndBoundsTheLine) {
  right()->setPlainText(GetParam().line);
  click("button2");
  ASSERT_EQ(dialogs.errors.size(), 1);
  const QString report = dialogs.errors[0];
  EXPECT_THAT(report.toStdString(), HasSubstr(GetParam().shown));
  EXPECT_FALSE(report.contains(QChar(0x202E)));
  for (qsizetype i = 0; i < report.size(); ++i) {
    if (report[i].isHighSurrogate()) {
      EXPECT_TRUE(i + 1 < report.size() && report[i + 1].isLowSurrogate()) << i;
    }
  }
}
INSTANTIATE_TEST_SUITE_P(Lines, Form1Quoted, testing::ValuesIn(QUOTED),
                         testing::PrintToStringParamName());

// A line without break points once made the box wider than the screen and clipped it.
TEST_F(Form1Lists, QuotedLineStaysNarrow) {
  const QString line = QStringLiteral("xn--!") + QString(3000, u'W');
  right()->setPlainText(line);
  click("button2");
  ASSERT_EQ(dialogs.errors.size(), 1);
  const QString quoted = dialogs.errors[0].section(QStringLiteral(": "), 1).section(u'\n', 0, 0);
  EXPECT_THAT(quoted.toStdString(), StartsWith("xn--!WWW"));
  EXPECT_THAT(quoted.toStdString(), testing::EndsWith("..."));
  const QFontMetrics metrics(form.font());
  EXPECT_LE(metrics.horizontalAdvance(quoted), 60 * metrics.averageCharWidth());
}

// The window with the toolkit's own message boxes, each answered as it comes up.
class Form1Boxes : public testing::Test {
 protected:
  void SetUp() override {
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QObject::connect(&poll, &QTimer::timeout, [this] { answer(); });
    poll.start(10);
  }

  // Clicks the button called `choice` if the box has one, else its default or only one.
  void answer() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    formats << box->textFormat();
    texts << box->text();
    for (QAbstractButton* button : box->buttons()) {
      if (button->text() == choice) return button->click();
    }
    (box->defaultButton() ? box->defaultButton() : box->buttons().front())->click();
  }

  // Converts a failing line that holds markup and checks how the report quotes it.
  void expectLineShownAsWritten();

  Form1 form;
  QTimer poll;
  QString choice;
  QList<Qt::TextFormat> formats;
  QStringList texts;
};

// Markup in a failing line once showed as a big red heading, fetched the image it named and hid
// the reason. How much of the line fits depends on the font; what shows is its start, as written
// (no entity, no tag taken out), whole or cut before "...".
void Form1Boxes::expectLineShownAsWritten() {
  const QString markup =
      QStringLiteral(R"(<h1 style="color:red">BIG</h1><img src="/nowhere/icon.png">)");
  form.findChild<ListPane*>(QStringLiteral("textBox2"))
      ->setPlainText(QStringLiteral("xn--zz") + markup + QStringLiteral(".com\nx.de"));
  choice = QStringLiteral("Convert the &rest, skipping failing lines");
  QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("button2")),
                    Qt::LeftButton);

  // Whatever fails next says what the boxes showed, in whatever font that machine has.
  const std::string seen = texts.join(u'\n').toStdString();
  ASSERT_EQ(texts.size(), 2) << seen;  // the report, the summary
  const std::string line = "xn--zz" + markup.toStdString() + ".com";
  std::string shown =
      texts[0].section(QStringLiteral(": "), 1).section(u'\n', 0, 0).toStdString();
  if (shown != line) {
    EXPECT_THAT(shown, testing::EndsWith("...")) << seen;
    shown.resize(shown.size() - std::min<std::size_t>(shown.size(), 3));
  }
  EXPECT_THAT(shown, StartsWith("xn--zz<h1 style=\"")) << "cut far too short:\n" << seen;
  EXPECT_THAT(line, StartsWith(shown)) << seen;
  EXPECT_THAT(texts[1].toStdString(), StartsWith("1 line failed")) << seen;
  EXPECT_EQ(formats, QList<Qt::TextFormat>(2, Qt::PlainText));
  // It names the files loaded and saved.
  EXPECT_EQ(form.findChild<QLabel*>(QStringLiteral("statusLine"))->textFormat(),
            Qt::PlainText);
}

TEST_F(Form1Boxes, LinesShowAsWritten) { expectLineShownAsWritten(); }

// Letters far wider than the font's average (here by spacing) once cut the quote to "x...".
TEST_F(Form1Boxes, LinesShowTheirStartInAnyFont) {
  QFont spaced = form.font();
  spaced.setLetterSpacing(QFont::AbsoluteSpacing, 40);
  form.setFont(spaced);
  expectLineShownAsWritten();
}

TEST_F(Form1Lists, DropOfSeveralFilesIsRefusedWithAMessage) {
  writeBytes(file("a.txt"), "a.de\n");
  writeBytes(file("b.txt"), "b.de\n");
  left()->setPlainText(QStringLiteral("old text"));
  drop(left()->viewport(),
       {QUrl::fromLocalFile(file("a.txt")), QUrl::fromLocalFile(file("b.txt"))});
  EXPECT_EQ(left()->toPlainText(), QStringLiteral("old text"));
  ASSERT_EQ(dialogs.informations.size(), 1);
  EXPECT_THAT(dialogs.informations[0].toStdString(), HasSubstr("one file at a time: 2 files"));
}

TEST_F(Form1Lists, DialogsStartWhereTheLastListWasAndSuggestAName) {
  click("button3");
  click("button4");
  EXPECT_EQ(dialogs.saveSuggestions,
            (QStringList{QStringLiteral("names.txt"), QStringLiteral("names-ace.txt")}));

  ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("lists")));
  const QString folder = QDir(dir.path()).filePath(QStringLiteral("lists"));
  writeBytes(folder + QStringLiteral("/mine.txt"), "a.de\n");
  dialogs.openAnswer = folder + QStringLiteral("/mine.txt");
  clickLink("linkLabel1");
  clickLink("linkLabel2");
  EXPECT_EQ(dialogs.openFolders, (QStringList{QString(), folder}));

  dialogs.saveSuggestions.clear();
  dialogs.saveAnswer = file("saved.txt");
  click("button3");  // the loaded file's name, where it came from
  click("button4");  // the last save's folder; the right pane too was loaded from mine.txt
  EXPECT_EQ(dialogs.saveSuggestions,
            (QStringList{folder + QStringLiteral("/mine.txt"), file("mine.txt")}));
}

}  // namespace
}  // namespace idn::test
