// Encode all and Decode all on the list core's pipeline: lists of many chunks with failing lines
// among them, what the status line counts, and what a second conversion keeps.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLocale>

#include "tests/form1_fixture.h"
#include "tests/named_case.h"

namespace idn::test {
namespace {

using idn::test::PrintTo;
using testing::HasSubstr;
using testing::StartsWith;

using Form1Pipeline = Form1Test;

// Enough lines for several chunks of the pipeline and several slices of the window's workers,
// with failing lines in more than one of them.
constexpr int LINES = 70'000;
bool fails(int line) { return line % 9'001 == 0; }  // 1-based

TEST_F(Form1Pipeline, SkippedLinesStandInTheirPlacesAcrossChunks) {
  dialogs.failureAnswer = AfterFailure::SkipFailingLines;
  QString aces, expected;
  int failing = 0;
  for (int line = 1; line <= LINES; ++line) {
    aces += fails(line) ? QStringLiteral("xn--%1!.de\n").arg(line)
                        : QStringLiteral("xn--bcher-kva.n%1\n").arg(line);
    expected += fails(line) ? QStringLiteral("xn--%1!.de\n").arg(line)
                            : QStringLiteral("bücher.n%1\n").arg(line);
    failing += fails(line) ? 1 : 0;
  }
  right()->setPlainText(aces);
  click("button2");

  EXPECT_EQ(left()->toPlainText(), expected);
  EXPECT_THAT(status().toStdString(),
              HasSubstr(QStringLiteral("%1 lines failed; ").arg(failing).toStdString()));
  ASSERT_EQ(dialogs.errors.size(), 1);
  EXPECT_THAT(dialogs.errors[0].toStdString(), StartsWith("Line 9001 could not be converted"));
  // The marks stand on the failing lines, in both panes.
  for (ListPane* pane : {left(), right()}) {
    for (int line = 1; line <= LINES; ++line) {
      if (pane->list().isMarked(line - 1) != fails(line)) {
        ADD_FAILURE() << "line " << line;
        break;
      }
    }
  }
}

TEST_F(Form1Pipeline, ContinueKeepsTheLinesBeforeTheFirstFailureAcrossChunks) {
  QString aces, before;
  for (int line = 1; line <= LINES; ++line) {
    aces += fails(line) ? QStringLiteral("xn--%1!.de\n").arg(line)
                        : QStringLiteral("xn--bcher-kva.n%1\n").arg(line);
    if (line < 9'001) before += QStringLiteral("bücher.n%1\n").arg(line);
  }
  right()->setPlainText(aces);
  click("button2");
  EXPECT_EQ(left()->toPlainText(), before);
  EXPECT_THAT(status().toStdString(),
              HasSubstr(QStringLiteral("Stopped at line %1; %2 names before it")
                            .arg(QLocale().toString(9'001), QLocale().toString(9'000))
                            .toStdString()));
}

// A pane may hold a lone surrogate, which UTF-8 cannot carry: its line once went to the core as
// U+FFFD, and encoded as a name that was never there.
TEST_F(Form1Pipeline, LoneSurrogateFailsItsLineAndStaysAsItWas) {
  dialogs.failureAnswer = AfterFailure::SkipFailingLines;
  const QString lone = QString::fromUtf16(u"b\xD800" u"c.de");
  for (const bool inText : {false, true}) {
    namesInText()->setChecked(inText);
    dialogs.errors.clear();
    left()->setPlainText(QStringLiteral("bücher.de\n") + lone + QStringLiteral("\nfaß.de"));
    click("button1");
    EXPECT_EQ(right()->toPlainText(), QStringLiteral("xn--bcher-kva.de\n") + lone +
                                          (inText ? QStringLiteral("\nxn--fa-hia.de")
                                                  : QStringLiteral("\nxn--fa-hia.de\n")))
        << inText;
    EXPECT_TRUE(right()->list().isMarked(1)) << inText;
    ASSERT_EQ(dialogs.errors.size(), 1) << inText;
    EXPECT_THAT(dialogs.errors[0].toStdString(),
                StartsWith(inText ? "Line 2, column 2 could not be converted: "
                                  : "Line 2 could not be converted: "));
    EXPECT_THAT(dialogs.errors[0].toStdString(), HasSubstr("lone surrogate U+D800"));
  }
}

// The status line counts a line as a name exactly when Encode all converts one from it.
struct NoNameCase {
  const char* name;
  QString line;
};
const NoNameCase NO_NAMES[] = {
    {"Empty", QString()},
    {"Spaces", QStringLiteral("  \t ")},
    {"ByteOrderMark", QStringLiteral("\ufeff")},
    {"ByteOrderMarkAndSpace", QStringLiteral("\ufeff \u3000")},
    {"NoBreakSpace", QStringLiteral("\u00a0")},
};
class Form1NoName : public Form1Pipeline, public testing::WithParamInterface<NoNameCase> {};

TEST_P(Form1NoName, CountsAsNoNameOnTheStatusLineAndInTheConversion) {
  left()->setPlainText(QStringLiteral("a.de\n") + GetParam().line + QStringLiteral("\nb.de"));
  click("button1");
  EXPECT_EQ(right()->toPlainText(), QStringLiteral("a.de\nb.de\n"));
  EXPECT_THAT(status().toStdString(), StartsWith("2 names left, 2 right\n2 names encoded in "));
}
INSTANTIATE_TEST_SUITE_P(Lines, Form1NoName, testing::ValuesIn(NO_NAMES),
                         testing::PrintToStringParamName());

// Converting a long list again, after a few edits or none, once held a second copy of every
// line for undo.
TEST_F(Form1Pipeline, ConvertingAgainSharesTheLinesThatStayTheSame) {
  left()->setPlainText(QStringLiteral("bücher.de\nfaß.de\nx.de"));
  click("button1");
  const QString first = right()->lineText(0);
  const QString second = right()->lineText(1);
  left()->setCursorPosition({2, 0});
  left()->insertText(QStringLiteral("y"));
  click("button1");

  EXPECT_EQ(right()->toPlainText(), QStringLiteral("xn--bcher-kva.de\nxn--fa-hia.de\nyx.de\n"));
  EXPECT_EQ(right()->lineText(0).constData(), first.constData());
  EXPECT_EQ(right()->lineText(1).constData(), second.constData());
  QTest::keyClick(right(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(right()->toPlainText(), QStringLiteral("xn--bcher-kva.de\nxn--fa-hia.de\nx.de\n"));
}

}  // namespace
}  // namespace idn::test
