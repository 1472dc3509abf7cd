// The window's conversions through its buttons, what a failing line leaves and reports, and the
// window itself: its size and layout at any font, and the keyboard.
#include "app/form1.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <cstdlib>
#include <utility>

#include "tests/form1_fixture.h"
#include "tests/named_case.h"

namespace idn::test {
namespace {

using idn::test::PrintTo;
using testing::HasSubstr;
using testing::StartsWith;

// Conversions, both ways through the buttons.

struct ConversionCase {
  const char* name;
  // A case runs as a round trip: `unicode` is encoded to `ace`, and `ace` is decoded to
  // `unicodeBack`. The first and last may differ, since padding, blank lines and the kind of line
  // break are lost on the way.
  const char16_t* unicode;      // typed into the left pane
  const char16_t* ace;          // what encode all gives
  const char16_t* unicodeBack;  // what decode all gives from that
};
// Each converted name is followed by one line break, even the last, while a pane without names
// gives an empty string and not a lone break. In the second row five breaks go in, but the two
// names give just two lines.
const ConversionCase CONVERSIONS[] = {
    {"OneName", u"bücher.example", u"xn--bcher-kva.example\n", u"bücher.example\n"},
    {"BlankAndPaddedLinesGiveNothing", u"\n  bücher.de \n\t\n例子.com\n\n",
     u"xn--bcher-kva.de\nxn--fsqu00a.com\n", u"bücher.de\n例子.com\n"},
    {"EveryLineBreak", u"bücher.de\r\nmünchen.de\rfaß.de",
     u"xn--bcher-kva.de\nxn--mnchen-3ya.de\nxn--fa-hia.de\n", u"bücher.de\nmünchen.de\nfaß.de\n"},
    {"AsciiStaysAsItIs", u"example.com", u"example.com\n", u"example.com\n"},
    {"EmptyPane", u"", u"", u""},
    {"OnlyWhiteSpace", u" \n\u3000\n\u00a0\t", u"", u""},
};
class Form1Conversion : public Form1Test, public testing::WithParamInterface<ConversionCase> {};

TEST_P(Form1Conversion, EncodesAllThenDecodesAllBack) {
  left()->setPlainText(q(GetParam().unicode));
  // The target starts with other text so that a command that did nothing would be caught, above
  // all in the rows that expect an empty pane.
  right()->setPlainText(QStringLiteral("old text"));
  click("button1");
  EXPECT_EQ(right()->toPlainText(), q(GetParam().ace));

  // Overwrites the names encoded above, so what the left pane holds after the decode must come
  // from the right pane.
  left()->setPlainText(QStringLiteral("old text"));
  click("button2");
  EXPECT_EQ(left()->toPlainText(), q(GetParam().unicodeBack));
  EXPECT_EQ(right()->toPlainText(), q(GetParam().ace));
  EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join(u'\n').toStdString();
}
INSTANTIATE_TEST_SUITE_P(Known, Form1Conversion, testing::ValuesIn(CONVERSIONS),
                         testing::PrintToStringParamName());

// A line that fails: what the target keeps, the report, the cursor.

struct FailureCase {
  const char* name;
  bool encode;  // encode all from the left pane, else decode all from the right
  QString source;
  // Holds the names converted before the failing line. It is empty when the first line fails,
  // because the old text of the target goes in that case too.
  const char16_t* kept;  // the target pane afterwards
  int line;              // 1-based, as the report names it
};
// A label whose characters lie too far apart for the codec's integers.
const QString FAR_APART = QString(3000, u'a') + q(u"\U0010FFFF") + QStringLiteral(".de");
// In the "Encoding" row, Punycode's first delta would be (0x10FFFF - 0x80) * 3001 = 3,343,062,983,
// which is beyond a signed 32-bit integer. The other rows fail on the "!" in an ACE label.
const FailureCase FAILURES[] = {
    {"FirstLineEmptiesTarget", false, QStringLiteral("xn--ab!.de\nxn--bcher-kva.de"), u"", 1},
    {"AfterBlankLines", false, QStringLiteral("xn--bcher-kva.de\n\n  \nxn--ab!.de\nxn--fa-hia.de"),
     u"bücher.de\n", 4},
    {"AfterCrLfBreaks", false, QStringLiteral("xn--bcher-kva.de\r\n\r\nxn--ab!.de\r\nx.de"),
     u"bücher.de\n", 3},
    {"Encoding", true, QStringLiteral("faß.de\n") + FAR_APART + QStringLiteral("\nbücher.de"),
     u"xn--fa-hia.de\n", 2},
};
class Form1Failure : public Form1Test, public testing::WithParamInterface<FailureCase> {};

TEST_P(Form1Failure, KeepsNamesBeforeReportsLineAndMovesCursorThere) {
  const FailureCase& c = GetParam();
  ListPane* source = c.encode ? left() : right();
  ListPane* target = c.encode ? right() : left();
  source->setPlainText(c.source);
  target->setPlainText(QStringLiteral("old text"));
  // Read back from the pane rather than taken from `c.source`, because the source may have \r\n
  // breaks and the splits below cut at \n alone.
  const QString sourceText = source->toPlainText();
  click(c.encode ? "button1" : "button2");

  EXPECT_EQ(target->toPlainText(), q(c.kept));
  EXPECT_EQ(source->toPlainText(), sourceText);
  ASSERT_EQ(dialogs.errors.size(), 1);
  // The first 40 characters are enough to recognise the line. The report shortens long lines, and
  // the "Encoding" row has more than 3,000 characters.
  const QString failing = sourceText.split(u'\n')[c.line - 1].left(40);
  EXPECT_THAT(dialogs.errors[0].toStdString(),
              StartsWith(QStringLiteral("Line %1 ").arg(c.line).toStdString()));
  EXPECT_THAT(dialogs.errors[0].toStdString(), HasSubstr(failing.toStdString()));
  EXPECT_EQ(source->cursorPosition().line, c.line - 1);
  // Unlike the report, the selection must cover the whole line, however long it is.
  EXPECT_EQ(source->selectedText(), sourceText.split(u'\n')[c.line - 1]);
  EXPECT_TRUE(form.isVisible());  // the user chose to continue
}
INSTANTIATE_TEST_SUITE_P(Lines, Form1Failure, testing::ValuesIn(FAILURES),
                         testing::PrintToStringParamName());

TEST_F(Form1Test, QuitInTheReportClosesTheWindow) {
  dialogs.failureAnswer = AfterFailure::Quit;
  right()->setPlainText(QStringLiteral("xn--ab!.de"));
  click("button2");
  EXPECT_EQ(dialogs.errors.size(), 1);
  EXPECT_FALSE(form.isVisible());
}

// The window itself: size, layout, keyboard.

QSize designSize(const QFont& font, int width, int height) {
  const QFontMetrics metrics(font);
  // Design sizes are in sixths of the average character width and twelfths of the line height.
  // With a font of 7 by 16 pixels, a 169 by 31 button becomes 197 by 41. The divisors are floating
  // point so that the fraction survives until it is rounded.
  return {qRound(width * metrics.averageCharWidth() / 6.0),
          qRound(height * metrics.height() / 12.0)};
}

TEST_F(Form1Test, HasFixedSizeAndNoMaximise) {
  EXPECT_EQ(form.size(), designSize(form.font(), 607, 389));
  EXPECT_EQ(form.minimumSize(), form.size());
  EXPECT_EQ(form.maximumSize(), form.size());
  EXPECT_FALSE(form.windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(form.windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(form.windowIcon().isNull());
}

TEST_F(Form1Test, PlacesControlsAsDesignedAtThisFont) {
  const QFont font = form.font();
  // Position and size are rounded separately, so a right edge can differ by a pixel from the
  // scaled design edge. At a character width of 8, x 10 gives 13 and width 169 gives 225, together
  // 238, whereas 179 scaled at once gives 239.
  const auto at = [&](int x, int y, int w, int h) {
    const QSize position = designSize(font, x, y), size = designSize(font, w, h);
    return QRect(QPoint(position.width(), position.height()), size);
  };
  EXPECT_EQ(control<QPushButton>("button1")->geometry(), at(10, 19, 169, 31));
  EXPECT_EQ(control<QPushButton>("button2")->geometry(), at(10, 57, 169, 31));
  EXPECT_EQ(control<QPushButton>("button3")->geometry(), at(10, 95, 169, 31));
  EXPECT_EQ(control<QPushButton>("button4")->geometry(), at(10, 133, 169, 31));
  // A link starts where designed, or ends there where its text is wider than designed.
  for (const auto& [name, designed] :
       {std::pair{"linkLabel1", at(144, 1, 41, 12)}, std::pair{"linkLabel2", at(151, 2, 41, 12)}}) {
    const QRect link = control<QLabel>(name)->geometry();
    EXPECT_EQ(link.y(), designed.y()) << name;
    EXPECT_TRUE(link.x() == designed.x() || link.right() == designed.right()) << name;
    // Rules out a link that keeps the designed right edge but starts too far right; extra width
    // has to grow to the left.
    EXPECT_LE(link.x(), designed.x()) << name;
  }

  auto* frame1 = control<QGroupBox>("groupBox1");
  auto* frame2 = control<QGroupBox>("groupBox2");
  auto* frame3 = control<QGroupBox>("groupBox3");
  EXPECT_EQ(frame1->pos(), at(3, 3, 0, 0).topLeft());
  EXPECT_EQ(frame2->width(), at(0, 0, 199, 0).width());
  // One pixel of difference is allowed, as an odd width cannot be split evenly.
  EXPECT_LE(std::abs(frame1->width() - frame3->width()), 1);  // the two shared columns
  EXPECT_LT(frame1->geometry().right(), frame3->x());
  EXPECT_LT(frame3->geometry().right(), frame2->x());
  for (QGroupBox* frame : {frame1, frame2}) {
    const QRect pane = frame->findChild<ListPane*>()->geometry();
    EXPECT_EQ(pane.topLeft(), at(3, 17, 0, 0).topLeft());
    // `QRect::right()` is the last column inside the rectangle, hence the extra 1: a pane at x 3
    // that is 194 wide ends at 196, and in a frame of 200 that leaves a margin of 3.
    EXPECT_EQ(frame->width() - pane.right() - 1, at(3, 0, 0, 0).x());
    EXPECT_EQ(frame->height() - pane.bottom() - 1, at(0, 3, 0, 0).y());
    // The link sits in the caption band, in front of the pane and inside the frame.
    QLabel* link = frame->findChild<QLabel*>();
    EXPECT_LE(link->geometry().bottom(), pane.top());
    EXPECT_LE(link->geometry().right(), frame->width());
  }
}

TEST(Form1Font, LargerFontScalesTheWholeWindow) {
  const QFont original = QApplication::font();
  ScriptedDialogs dialogs;
  const Form1 normal(dialogs);
  QFont larger = original;
  larger.setPointSizeF(original.pointSizeF() * 1.8);
  QApplication::setFont(larger);
  const Form1 scaled(dialogs);
  // Restored for the tests that follow in this process. The checks come afterwards, so both
  // windows must also keep the size they were built with when the application font changes.
  QApplication::setFont(original);

  EXPECT_EQ(scaled.size(), designSize(larger, 607, 389));
  // The font grows 1.8 times, but font metrics come in whole pixels, so the check asks for more
  // than 1.5 times.
  EXPECT_GT(scaled.width(), normal.width() * 3 / 2);
  EXPECT_GT(scaled.height(), normal.height() * 3 / 2);
  EXPECT_EQ(scaled.findChild<QPushButton*>(QStringLiteral("button1"))->size(),
            designSize(larger, 169, 31));
}

TEST_F(Form1Test, TabRunsThroughPanesLinksThenButtons) {
  form.activateWindow();
  // Until the window is active no widget has the keyboard focus, and `focusWidget()` may return
  // null.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  ASSERT_EQ(QApplication::focusWidget(), left());
  const char* const chain[] = {"linkLabel1", "textBox2",  "linkLabel2", "button1",
                               "button2",    "button3",   "button4",    "comboBox1",
                               "checkBox2",  "checkBox3", "textBox1"};
  // Tab goes to whichever widget has the focus now, so one wrong stop shifts the rest of the run.
  // The last entry checks that Tab wraps round from the last check box to a pane.
  for (const char* name : chain) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->objectName().toStdString(), name);
  }
  EXPECT_EQ(left()->toPlainText(), QString());  // the panes pass Tab on
  EXPECT_EQ(right()->toPlainText(), QString());
}

struct KeyCase {
  const char* name;
  const char* link;
  Qt::Key key;
  const char* title;
};
const KeyCase LINK_KEYS[] = {
    {"LeftByEnter", "linkLabel1", Qt::Key_Return, "Load Unicode names"},
    {"LeftBySpace", "linkLabel1", Qt::Key_Space, "Load Unicode names"},
    {"RightByEnter", "linkLabel2", Qt::Key_Enter, "Load ACE names"},
    {"RightBySpace", "linkLabel2", Qt::Key_Space, "Load ACE names"},
};
class Form1LinkKey : public Form1Test, public testing::WithParamInterface<KeyCase> {};

TEST_P(Form1LinkKey, OpensItsLoadDialog) {
  QLabel* link = control<QLabel>(GetParam().link);
  // Masked because a focus policy is a set of flags and may also allow focus by click.
  EXPECT_EQ(link->focusPolicy() & Qt::TabFocus, Qt::TabFocus);
  link->setFocus(Qt::TabFocusReason);
  QTest::keyClick(link, GetParam().key);
  // Comparing the whole list also proves that one key press opens one dialog and not two.
  EXPECT_EQ(dialogs.openTitles, QStringList{QString::fromLatin1(GetParam().title)});
}
INSTANTIATE_TEST_SUITE_P(Keys, Form1LinkKey, testing::ValuesIn(LINK_KEYS),
                         testing::PrintToStringParamName());

TEST_F(Form1Test, ButtonsWorkFromKeyboard) {
  left()->setPlainText(QStringLiteral("faß.de"));
  QTest::keyClick(control<QPushButton>("button1"), Qt::Key_Space);
  EXPECT_EQ(right()->toPlainText(), QStringLiteral("xn--fa-hia.de\n"));
  left()->setPlainText(QString());
  QTest::keyClick(control<QPushButton>("button2"), Qt::Key_Return);
  EXPECT_EQ(left()->toPlainText(), QStringLiteral("faß.de\n"));
}

TEST_F(Form1Test, EnterInPaneStartsNewLineAndRunsNoCommand) {
  QTest::keyClicks(left(), QStringLiteral("a.de"));
  QTest::keyClick(left(), Qt::Key_Return);
  QTest::keyClicks(left(), QStringLiteral("b.de"));
  EXPECT_EQ(left()->toPlainText(), QStringLiteral("a.de\nb.de"));
  // Had Return triggered "button1", this pane would now hold "a.de".
  EXPECT_EQ(right()->toPlainText(), QString());
}

// A pasted list far longer than a screenful arrives whole, and typing goes on at its end.
TEST_F(Form1Test, PasteHasNoLengthLimit) {
  QString list;
  // Each line has 18 characters, its number padded to five digits as in "name00007.example", so
  // the list comes to 72,000.
  for (int i = 0; i < 4000; ++i)
    list += QStringLiteral("name%1.example\n").arg(i, 5, 10, QChar(u'0'));
  ASSERT_GT(list.size(), 40000);
  QApplication::clipboard()->setText(list);
  left()->paste();
  // The list ends with a line break, so the typed name stands on a line of its own.
  QTest::keyClicks(left(), QStringLiteral("last.de"));
  EXPECT_EQ(left()->toPlainText(), list + QStringLiteral("last.de"));
}

}  // namespace
}  // namespace idn::test

int main(int argc, char** argv) {
  // Test discovery runs this binary at build time, outside CTest's environment.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Runs before `QApplication` is built so that GoogleTest takes its own flags out of `argv`
  // first. `QApplication` keeps referring to `argc` and `argv`, which live as long as `main` does.
  testing::InitGoogleTest(&argc, argv);
  QApplication application(argc, argv);
  return RUN_ALL_TESTS();
}
