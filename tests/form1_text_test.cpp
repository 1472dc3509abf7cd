// The window's "Names inside text": off as the window starts, the table of text cases through
// the real panes and buttons when on, and a failing name reported where it stands.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <string>

#include "tests/form1_fixture.h"
#include "tests/text_cases.h"

namespace idn::test {
namespace {

using testing::HasSubstr;
using testing::StartsWith;

class Form1Text : public Form1Test {
 protected:
  // The cases' inputs as the lines of one pane, and their outputs as the lines expected. A pane
  // holds lines, not their breaks, so cases about breaks are left to the list core's tests.
  template <std::size_t N>
  static std::pair<QString, QString> joined(const TextCase (&cases)[N]) {
    QString input, output;
    for (const TextCase& c : cases) {
      if (c.input.find('\r') != std::string::npos) continue;
      input += QString::fromStdString(c.input) + QStringLiteral("\n");
      output += QString::fromStdString(c.output) + QStringLiteral("\n");
    }
    return {input, output};
  }
};

TEST_F(Form1Text, OptionSitsUnderTheButtonsAndStartsOff) {
  QCheckBox* box = namesInText();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->text(), QStringLiteral("Names inside text"));
  EXPECT_FALSE(box->isChecked());
  EXPECT_EQ(box->parentWidget(), control<QGroupBox>("groupBox3"));
  const QRect buttons = control<QPushButton>("button4")->geometry();
  const QRect status = control<QLabel>("statusLine")->geometry();
  EXPECT_GE(box->geometry().top(), buttons.bottom());
  EXPECT_LE(box->geometry().bottom(), status.top());
  EXPECT_GE(box->geometry().left(), buttons.left());
  EXPECT_LE(box->geometry().right(), buttons.right());
}

TEST_F(Form1Text, OffEachLineStaysOneName) {
  left()->setPlainText(QStringLiteral("0.0.0.0 bücher.de"));
  click("button1");
  // The space and all are one label, as they always were.
  EXPECT_EQ(right()->toPlainText(), QStringLiteral("0.0.0.xn--0 bcher-p2a.de\n"));
}

TEST_F(Form1Text, OnEncodeAndDecodeConvertOnlyTheNames) {
  QTest::mouseClick(namesInText(), Qt::LeftButton);
  ASSERT_TRUE(namesInText()->isChecked());

  const auto [unicode, ace] = joined(ENCODE_TEXT);
  left()->setPlainText(unicode);
  click("button1");
  EXPECT_EQ(right()->toPlainText(), ace);

  const auto [aceText, unicodeText] = joined(DECODE_TEXT);
  right()->setPlainText(aceText);
  click("button2");
  EXPECT_EQ(left()->toPlainText(), unicodeText);
  EXPECT_TRUE(dialogs.errors.isEmpty());
}

TEST_F(Form1Text, FailingNameIsReportedWithItsColumn) {
  namesInText()->setChecked(true);
  right()->setPlainText(QStringLiteral("a xn--p1ai\nb xn--9.de xn--p1ai\nxn--p1ai"));
  click("button2");
  EXPECT_EQ(left()->toPlainText(), QStringLiteral("a рф\n"));
  ASSERT_EQ(dialogs.errors.size(), 1);
  EXPECT_THAT(dialogs.errors[0].toStdString(),
              StartsWith("Line 2, column 3 could not be converted: xn--9.de"));
}

TEST_F(Form1Text, SkippingKeepsTheFailingNameAndConvertsTheRest) {
  namesInText()->setChecked(true);
  dialogs.failureAnswer = AfterFailure::SkipFailingLines;
  right()->setPlainText(QStringLiteral("a xn--p1ai\nb xn--9.de xn--p1ai\nxn--p1ai"));
  click("button2");
  EXPECT_EQ(left()->toPlainText(), QStringLiteral("a рф\nb xn--9.de рф\nрф"));
  ASSERT_EQ(dialogs.informations.size(), 1);
  const std::string summary = dialogs.informations[0].toStdString();
  EXPECT_THAT(summary, StartsWith("1 name failed and was left as it was; 3 names converted"));
  EXPECT_THAT(summary, HasSubstr("Line 2, column 3: "));
}

// A comment line once counted as a name on the status line.
TEST_F(Form1Text, TheStatusLineCountsNamesFoundNotLines) {
  QTest::mouseClick(namesInText(), Qt::LeftButton);
  left()->setPlainText(q(u"# blocked hosts\n0.0.0.0 пример.рф bücher.de # two\n# end"));
  click("button1");
  EXPECT_THAT(status().toStdString(), StartsWith("2 names left, 2 right\n2 names encoded in "));
  QTest::mouseClick(namesInText(), Qt::LeftButton);  // one name a line again
  EXPECT_THAT(status().toStdString(), StartsWith("3 names left"));
}

}  // namespace
}  // namespace idn::test
