// The window as an editor of real lists: no work lost on Quit or close.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/form1_fixture.h"

namespace idn {
namespace {

using idn::test::Form1Test;
using idn::test::readBack;
using testing::ElementsAre;

class Form1Unsaved : public Form1Test {
 protected:
  void typeIntoLeft(const char* text) {
    left()->setFocus();
    QTest::keyClicks(left(), QString::fromUtf8(text));
  }
  // A load that fails, whose report the user answers with Quit.
  void quitAfterAFailedLoad() {
    dialogs.continueAnswer = false;
    dialogs.openAnswer = file("missing.txt");
    clickLink("linkLabel2");
  }
};

TEST_F(Form1Unsaved, QuitAsksFirstAndCancelKeepsTheTypedList) {
  typeIntoLeft("example.de");
  quitAfterAFailedLoad();
  EXPECT_THAT(dialogs.questions, ElementsAre(QStringLiteral("Save changes to the left list?")));
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(left()->toPlainText(), QStringLiteral("example.de"));
}

TEST_F(Form1Unsaved, DiscardCloses) {
  typeIntoLeft("a.de");
  dialogs.unsavedAnswers = {UnsavedChanges::Discard};
  quitAfterAFailedLoad();
  EXPECT_EQ(dialogs.questions.size(), 1);
  EXPECT_FALSE(form.isVisible());
}

TEST_F(Form1Unsaved, SaveWritesTheListThenCloses) {
  typeIntoLeft("a.de");
  dialogs.unsavedAnswers = {UnsavedChanges::Save};
  dialogs.saveAnswer = file("kept.txt");
  quitAfterAFailedLoad();
  EXPECT_EQ(readBack(file("kept.txt")), QStringLiteral("a.de"));
  EXPECT_FALSE(form.isVisible());
}

// A failed save must not be followed by losing the list it failed to write.
TEST_F(Form1Unsaved, ASaveThatFailsKeepsTheWindowOpen) {
  typeIntoLeft("a.de");
  dialogs.unsavedAnswers = {UnsavedChanges::Save};
  dialogs.saveAnswer = file("no/such/folder/kept.txt");
  quitAfterAFailedLoad();
  EXPECT_EQ(dialogs.errors.size(), 2);  // the load, then the save
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(left()->toPlainText(), QStringLiteral("a.de"));
}

TEST_F(Form1Unsaved, ClosingTheWindowAsksForEachChangedPane) {
  typeIntoLeft("example.de");
  click("button1");
  dialogs.unsavedAnswers = {UnsavedChanges::Discard, UnsavedChanges::Cancel};
  EXPECT_FALSE(form.close());
  EXPECT_THAT(dialogs.questions, ElementsAre(QStringLiteral("Save changes to the left list?"),
                                             QStringLiteral("Save changes to the right list?")));
  EXPECT_TRUE(form.isVisible());
}

TEST_F(Form1Unsaved, NothingIsAskedWhenEverythingIsSaved) {
  typeIntoLeft("a.de");
  dialogs.saveAnswer = file("saved.txt");
  click("button3");
  quitAfterAFailedLoad();
  EXPECT_TRUE(dialogs.questions.isEmpty());
  EXPECT_FALSE(form.isVisible());
}

TEST_F(Form1Unsaved, AnEmptyPaneHoldsNothingToAskAbout) {
  typeIntoLeft("a");
  QTest::keyClick(left(), Qt::Key_Backspace);
  EXPECT_TRUE(form.close());
  EXPECT_TRUE(dialogs.questions.isEmpty());
}

}  // namespace
}  // namespace idn
