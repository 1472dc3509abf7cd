// Every text of the window fits the place it is given, in the fonts a user may have and at the
// window's font scaling. A check box once read "IDNA 2008 rules (UTS #4" on a machine with only
// Debian's default fonts, while a machine with wider choice hid it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QStyle>
#include <QStyleOptionGroupBox>

#include "tests/form1_fixture.h"
#include "tests/named_case.h"

namespace idn::test {
namespace {

using idn::test::PrintTo;

struct FitCase {
  const char* name;
  const char* family;  // nullptr: the font the toolkit picks on this machine
  double scale;        // of the toolkit's point size
};
const FitCase FITS[] = {
    {"DefaultFont", nullptr, 1},        {"DefaultFontLarger", nullptr, 1.3},
    {"DefaultFontTwice", nullptr, 2},   {"DejaVuSans", "DejaVu Sans", 1},
    {"DejaVuSansLarger", "DejaVu Sans", 1.3}, {"DejaVuSansTwice", "DejaVu Sans", 2},
    {"DejaVuSansSmaller", "DejaVu Sans", 0.8},
};

// Builds the window in the case's font, which Form1 takes from the application as a user's
// desktop would hand it over.
class Form1Fit : public testing::TestWithParam<FitCase> {
 protected:
  void SetUp() override {
    QFont font = original;
    if (GetParam().family) {
      font.setFamilies({QString::fromLatin1(GetParam().family)});
      // Debian's default fonts; a machine without them has other tests to pass.
      if (QFontInfo(font).family() != font.families().front()) {
        GTEST_SKIP() << GetParam().family << " is not installed";
      }
    }
    font.setPointSizeF(original.pointSizeF() * GetParam().scale);
    // Kept while the test runs: the window follows the application's font, though it laid itself
    // out in the one it started with.
    QApplication::setFont(font);
    form = std::make_unique<Form1>(dialogs);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  }

  // Where a frame's caption is drawn, in the frame's own coordinates.
  static QRect captionOf(const QGroupBox* frame) {
    QStyleOptionGroupBox option;
    option.initFrom(frame);
    option.text = frame->title();
    option.textAlignment = frame->alignment();
    option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
    option.lineWidth = 1;
    return frame->style()->subControlRect(QStyle::CC_GroupBox, &option,
                                          QStyle::SC_GroupBoxLabel, frame);
  }

  // What `label` needs to show its text whole, at the width it has where it wraps.
  static QSize needs(const QLabel* label) {
    if (!label->wordWrap()) return label->sizeHint();
    return {label->width(), label->heightForWidth(label->width())};
  }

  void expectEveryTextFits() {
    const std::string font = QFontInfo(form->font()).family().toStdString() + " " +
                             std::to_string(form->font().pointSizeF()) + " pt";
    for (const QAbstractButton* button : form->findChildren<QAbstractButton*>()) {
      const std::string name = button->objectName().toStdString() + " in " + font;
      EXPECT_LE(button->sizeHint().width(), button->width()) << name;
      EXPECT_LE(button->sizeHint().height(), button->height()) << name;
    }
    // The profile chosen is shown whole whichever it is: the box is as wide as its longest.
    for (const QComboBox* box : form->findChildren<QComboBox*>()) {
      const std::string name = box->objectName().toStdString() + " in " + font;
      EXPECT_LE(box->sizeHint().width(), box->width()) << name;
      EXPECT_LE(box->sizeHint().height(), box->height()) << name;
    }
    for (const QLabel* label : form->findChildren<QLabel*>()) {
      const std::string name = label->objectName().toStdString() + " in " + font;
      EXPECT_LE(needs(label).width(), label->width()) << name;
      EXPECT_LE(needs(label).height(), label->height()) << name;
      // Every label lies inside the box it stands in, or the box cuts it.
      const QRect inside = label->parentWidget()->rect();
      EXPECT_TRUE(inside.contains(label->geometry())) << name;
    }
    for (const QGroupBox* frame : form->findChildren<QGroupBox*>()) {
      const std::string name = frame->objectName().toStdString() + " in " + font;
      const QRect caption = captionOf(frame);
      EXPECT_LE(frame->fontMetrics().horizontalAdvance(frame->title()), caption.width()) << name;
      EXPECT_TRUE(frame->rect().contains(caption)) << name;
      for (const QLabel* link : frame->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
        EXPECT_FALSE(link->geometry().intersects(caption)) << name << " under its link";
      }
    }
  }

  void TearDown() override { QApplication::setFont(original); }

  const QFont original = QApplication::font();
  ScriptedDialogs dialogs;
  std::unique_ptr<Form1> form;
};

TEST_P(Form1Fit, EveryTextFitsAtTheStart) { expectEveryTextFits(); }

// The status line's longest texts: counts in the millions, a failure, a time.
TEST_P(Form1Fit, StatusLineHoldsAFailedConversion) {
  auto* right = form->findChild<ListPane*>(QStringLiteral("textBox2"));
  dialogs.failureAnswer = AfterFailure::SkipFailingLines;
  QString names;
  for (int i = 0; i < 1000; ++i) names += QStringLiteral("a%1 xn--9.de\nxn--p1ai\n").arg(i);
  right->setPlainText(names);
  form->findChild<QCheckBox*>(QStringLiteral("checkBox2"))->setChecked(true);
  QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("button2")), Qt::LeftButton);
  ASSERT_THAT(form->findChild<QLabel*>(QStringLiteral("statusLine"))->text().toStdString(),
              testing::HasSubstr("names failed"));
  expectEveryTextFits();
}

INSTANTIATE_TEST_SUITE_P(Fonts, Form1Fit, testing::ValuesIn(FITS),
                         testing::PrintToStringParamName());

}  // namespace
}  // namespace idn::test
