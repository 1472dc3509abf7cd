// The window's choice of profile, and Decode all's safe display, through the real Form1.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>

#include "tests/form1_fixture.h"

namespace idn::test {
namespace {

using testing::HasSubstr;
using testing::StartsWith;

// Both accessors look their control up by object name on each call. choose() goes by the visible
// text, so a reworded entry fails with that text in the message. ASSERT_GE returns from choose()
// alone: the calling test then runs on under the profile selected before.
class Form1Profiles : public Form1Test {
 protected:
  QComboBox* profiles() { return control<QComboBox>("comboBox1"); }
  QCheckBox* safe() { return control<QCheckBox>("checkBox3"); }
  void choose(const char* text) {
    const int index = profiles()->findText(QString::fromUtf8(text));
    ASSERT_GE(index, 0) << text;
    profiles()->setCurrentIndex(index);
  }
};

// The count is asserted first, so that each index below names a real entry; names[] is in the
// order of the list, and index 0 is the choice at the start.
TEST_F(Form1Profiles, ChoicesSitUnderTheButtonsAndStartPlain) {
  ASSERT_EQ(profiles()->count(), 5);
  const char* const names[] = {"Plain Punycode", "Lookup (UTS #46)", "Registration",
                               "Transitional", "URL host (WHATWG)"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(profiles()->itemText(i).toStdString(), names[i]);
  EXPECT_THAT(profiles()->itemData(1, Qt::ToolTipRole).toString().toStdString(),
              HasSubstr("UTS #46"));
  EXPECT_EQ(profiles()->currentIndex(), 0);
  EXPECT_FALSE(safe()->isChecked());
  // The casts give the braced list one element type, without which the loop does not compile. The
  // loop variable hides the fixture's control<>(), hence this-> in the body.
  for (QWidget* control : {static_cast<QWidget*>(profiles()), static_cast<QWidget*>(safe())}) {
    EXPECT_EQ(control->parentWidget(), this->control<QGroupBox>("groupBox3"));
    // QRect::bottom() is the last row inside the rectangle, so a strict comparison means that no
    // pixel row is shared.
    EXPECT_GT(control->y(), this->control<QPushButton>("button4")->geometry().bottom());
    EXPECT_LT(control->geometry().bottom(), this->control<QLabel>("statusLine")->y());
    EXPECT_TRUE(control->isVisible());
  }
  EXPECT_FALSE(profiles()->geometry().intersects(namesInText()->geometry()));
  EXPECT_FALSE(safe()->geometry().intersects(namesInText()->geometry()));
}

// ASCII letters keep their case even inside an encoded label, and a leading hyphen passes, which
// Lookup reports as a failure.
TEST_F(Form1Profiles, PlainConvertsAsEver) {
  left()->setPlainText(q(u"Bücher.DE\n-abc.de"));
  click("button1");
  EXPECT_EQ(right()->toPlainText(), q(u"xn--Bcher-kva.DE\n-abc.de\n"));
  EXPECT_TRUE(dialogs.errors.isEmpty());
}

TEST_F(Form1Profiles, LookupAppliesTheStandardRulesBothWays) {
  choose("Lookup (UTS #46)");
  // The mapping lowers the B, keeps ß as a letter of its own, and turns the fullwidth full stop
  // into a real one, so the third line becomes two labels.
  left()->setPlainText(q(u"Bücher.DE\nfaß.de\nＡＢＣ．ｃｏｍ"));
  click("button1");
  EXPECT_EQ(right()->toPlainText(), q(u"xn--bcher-kva.de\nxn--fa-hia.de\nabc.com\n"));

  right()->setPlainText(q(u"xn--bcher-kva.DE\nXN--FA-HIA.de"));
  click("button2");
  EXPECT_EQ(left()->toPlainText(), q(u"bücher.de\nfaß.de\n"));
  EXPECT_TRUE(dialogs.errors.isEmpty());
}

// Registration comes last because it is the one that fails: the errors must still be empty after
// the first two profiles, and then hold exactly one.
TEST_F(Form1Profiles, EachProfileAppliesItsOwnRules) {
  choose("Transitional");
  left()->setPlainText(q(u"faß.de"));
  click("button1");
  EXPECT_EQ(right()->toPlainText(), q(u"fass.de\n"));

  choose("URL host (WHATWG)");
  left()->setPlainText(q(u"-a_b.de"));
  click("button1");
  EXPECT_EQ(right()->toPlainText(), q(u"-a_b.de\n"));
  EXPECT_TRUE(dialogs.errors.isEmpty());

  choose("Registration");
  // U+0042 is the capital B. Lookup would lower it and go on; Registration refuses a name that is
  // not already in its mapped form.
  left()->setPlainText(q(u"Bücher.de"));
  click("button1");
  ASSERT_EQ(dialogs.errors.size(), 1);
  EXPECT_THAT(dialogs.errors[0].toStdString(),
              HasSubstr("label 1 holds U+0042, which the mapping would change"));
}

TEST_F(Form1Profiles, FailingLineGivesEveryReason) {
  choose("Lookup (UTS #46)");
  // The bad line has a fault in each of two labels, and both must appear in the one report, joined
  // by a semicolon.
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

// Decode all leaves what could pass for another name in ACE form; Encode all is as it was.
TEST_F(Form1Profiles, SafeDisplayKeepsLookalikesInAce) {
  // On its box: the text ends short of the middle of the control.
  QTest::mouseClick(safe(), Qt::LeftButton, {}, QPoint(safe()->height() / 2, safe()->height() / 2));
  ASSERT_TRUE(safe()->isChecked());
  // The choice is made label by label: in the second name münchen is decoded while the label after
  // it, Cyrillic letters that read as Latin, stays in ACE form.
  right()->setPlainText(q(u"xn--80ak6aa92e.com\nxn--mnchen-3ya.xn--80ak6aa92e.com\nxn--e1afmkfd.xn--p1ai"));
  click("button2");
  EXPECT_EQ(left()->toPlainText(),
            q(u"xn--80ak6aa92e.com\nmünchen.xn--80ak6aa92e.com\nпример.рф\n"));
  EXPECT_TRUE(dialogs.errors.isEmpty());

  // The box is still ticked here, so this shows that it has no effect on encoding.
  left()->setPlainText(q(u"аррӏе.com"));
  click("button1");
  EXPECT_EQ(right()->toPlainText(), q(u"xn--80ak6aa92e.com\n"));
}

}  // namespace
}  // namespace idn::test
