// The window's "IDNA 2008 rules" check box, through the real Form1.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>

#include "tests/form1_fixture.h"

namespace idn {
namespace {

using idn::test::Form1Test;
using idn::test::q;
using testing::HasSubstr;
using testing::StartsWith;

class Form1Uts46 : public Form1Test {
 protected:
  QCheckBox* box() { return control<QCheckBox>("checkBox1"); }
};

TEST_F(Form1Uts46, BoxSitsUnderTheButtonsAndStartsOff) {
  EXPECT_EQ(box()->text(), QStringLiteral("IDNA 2008 rules"));
  EXPECT_THAT(box()->toolTip().toStdString(), HasSubstr("UTS #46"));
  EXPECT_FALSE(box()->isChecked());
  EXPECT_EQ(box()->parentWidget(), control<QGroupBox>("groupBox3"));
  EXPECT_GT(box()->y(), control<QPushButton>("button4")->geometry().bottom());
  EXPECT_LT(box()->geometry().bottom(), control<QLabel>("statusLine")->y());
  EXPECT_TRUE(box()->isVisible());
}

TEST_F(Form1Uts46, OffTheButtonsConvertAsEver) {
  left()->setPlainText(q(u"Bücher.DE\n-abc.de"));
  click("button1");
  EXPECT_EQ(right()->toPlainText(), q(u"xn--Bcher-kva.DE\n-abc.de\n"));
  EXPECT_TRUE(dialogs.errors.isEmpty());
}

TEST_F(Form1Uts46, OnEncodeAndDecodeAllApplyTheStandardRules) {
  QTest::mouseClick(box(), Qt::LeftButton);
  ASSERT_TRUE(box()->isChecked());
  left()->setPlainText(q(u"Bücher.DE\nfaß.de\nＡＢＣ．ｃｏｍ"));
  click("button1");
  EXPECT_EQ(right()->toPlainText(), q(u"xn--bcher-kva.de\nxn--fa-hia.de\nabc.com\n"));

  right()->setPlainText(q(u"xn--bcher-kva.DE\nXN--FA-HIA.de"));
  click("button2");
  EXPECT_EQ(left()->toPlainText(), q(u"bücher.de\nfaß.de\n"));
  EXPECT_TRUE(dialogs.errors.isEmpty());
}

TEST_F(Form1Uts46, FailingLineGivesEveryReason) {
  box()->setChecked(true);
  left()->setPlainText(q(u"bücher.de\n-a.b_c.de\nok.de"));
  click("button1");
  ASSERT_EQ(dialogs.errors.size(), 1);
  const std::string report = dialogs.errors[0].toStdString();
  EXPECT_THAT(report, StartsWith("Line 2 could not be converted: "));
  EXPECT_THAT(report, HasSubstr("label 1 starts with a hyphen; label 2 holds the disallowed "
                                "character U+005F"));

  // Skipping the failing lines keeps to the same rules.
  dialogs.failureAnswer = AfterFailure::SkipFailingLines;
  dialogs.errors.clear();
  click("button1");
  EXPECT_EQ(right()->toPlainText(), q(u"xn--bcher-kva.de\n-a.b_c.de\nok.de\n"));
  ASSERT_EQ(dialogs.informations.size(), 1);
  EXPECT_THAT(dialogs.informations[0].toStdString(),
              HasSubstr("Line 2: label 1 starts with a hyphen"));
}

}  // namespace
}  // namespace idn
