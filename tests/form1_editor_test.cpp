// The window as an editor of real lists: no work lost on Quit or close.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTimer>
#include <functional>
#include <future>
#include <vector>

#include "app/background.h"
#include "tests/form1_fixture.h"
#include "tests/named_case.h"

namespace idn::test {
namespace {

using idn::test::PrintTo;
using testing::ElementsAre;

// Drives the ways of leaving the window with unsaved text. Answers must be set in `dialogs` before
// the step that asks, since the questions are answered during it.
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

// No answer is set for the question, and the window stays open: here an unanswered question acts
// as Cancel.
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
  // Encode all has filled the right pane, so both hold unsaved text. Answers go to the questions
  // in order, and discarding the left list must not close the window when the right one is
  // cancelled.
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
  // The pane has been edited but ends up empty, so its emptiness, not the edit, decides that
  // nothing is asked.
  QTest::keyClick(left(), Qt::Key_Backspace);
  EXPECT_TRUE(form.close());
  EXPECT_TRUE(dialogs.questions.isEmpty());
}

// Keys that edit, pressed alike in a pane and in the toolkit's own plain text editor.
struct Press {
  Qt::Key key;
  Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};
struct KeysCase {
  const char* name;
  std::vector<Press> keys;  // then "x" is typed
};
const Press SELECT_ALL{Qt::Key_A, Qt::ControlModifier};
// Rows give keys alone, no expected text: the toolkit's editor supplies it. Each starts at offset
// 0 of "a.de\nbb.de\nccc.de". In SelectionThenLeft, Right goes to 1 and two Shift+Right select 1
// to 3, so the plain Left meets a cursor at 3 and a selection beginning at 1.
// BackwardSelectionThenRight has the cursor at 2 and the anchor at 4, the other way round.
const KeysCase KEYS[] = {
    {"SelectAllThenRight", {SELECT_ALL, {Qt::Key_Right}}},
    {"SelectAllThenLeft", {SELECT_ALL, {Qt::Key_Left}}},
    {"SelectionThenLeft",
     {{Qt::Key_Right},
      {Qt::Key_Right, Qt::ShiftModifier},
      {Qt::Key_Right, Qt::ShiftModifier},
      {Qt::Key_Left}}},
    {"BackwardSelectionThenRight",
     {{Qt::Key_End},
      {Qt::Key_Left, Qt::ShiftModifier},
      {Qt::Key_Left, Qt::ShiftModifier},
      {Qt::Key_Right}}},
    {"SelectionAcrossLinesThenRight",
     {{Qt::Key_Right}, {Qt::Key_Down, Qt::ShiftModifier}, {Qt::Key_Right}}},
    {"SelectionThenShiftRightGrowsIt",
     {{Qt::Key_Right, Qt::ShiftModifier}, {Qt::Key_Right, Qt::ShiftModifier}}},
    {"ControlReturn", {{Qt::Key_Right}, {Qt::Key_Return, Qt::ControlModifier}}},
    {"AltReturn", {{Qt::Key_Right}, {Qt::Key_Return, Qt::AltModifier}}},
    {"ShiftReturn", {{Qt::Key_Right}, {Qt::Key_Return, Qt::ShiftModifier}}},
    {"Enter", {{Qt::Key_Right}, {Qt::Key_Enter, Qt::KeypadModifier}}},
};
class Form1EditorKeys : public Form1Test, public testing::WithParamInterface<KeysCase> {
 protected:
  template <typename Widget>
  void press(Widget* widget) {
    for (const Press& p : GetParam().keys) QTest::keyClick(widget, p.key, p.modifiers);
    // The typed x makes the result visible: it lands where the cursor ended and replaces a
    // selection still held. After two Shift+Right from the start, "a." is replaced and the first
    // line reads "xde".
    QTest::keyClicks(widget, QStringLiteral("x"));
  }
};

TEST_P(Form1EditorKeys, EditLikeTheToolkitsPlainTextEditor) {
  const QString text = QStringLiteral("a.de\nbb.de\nccc.de");
  QPlainTextEdit reference;
  reference.setPlainText(text);
  reference.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&reference));
  reference.setFocus();
  press(&reference);

  left()->setPlainText(text);
  // The reference window was shown last and may hold the activation, so the form is activated
  // again before its pane is given keys.
  form.activateWindow();
  left()->setFocus();
  press(left());
  EXPECT_EQ(left()->toPlainText(), reference.toPlainText());
  // Equal text does not prove an equal cursor. The pane's position is a line and column, turned
  // here into one offset to compare with the reference's.
  EXPECT_EQ(left()->offsetOf(left()->cursorPosition()), reference.textCursor().position());
}
INSTANTIATE_TEST_SUITE_P(Keys, Form1EditorKeys, testing::ValuesIn(KEYS),
                         testing::PrintToStringParamName());

// A chord with Alt is a command for the window, as Control's are, even where the toolkit's own
// text box types its letter; Control with Alt is AltGr on Windows, and types.
TEST_F(Form1Test, AltWithALetterTypesNothing) {
  left()->setFocus();
  QTest::keyClick(left(), Qt::Key_A, Qt::AltModifier);
  QTest::keyClick(left(), Qt::Key_B, Qt::AltModifier | Qt::ShiftModifier);
  EXPECT_EQ(left()->toPlainText(), QString());
  // Built by hand, since keyClick() derives the text from the key and would not give Key_E the
  // text "€".
  QKeyEvent altGr(QEvent::KeyPress, Qt::Key_E, Qt::ControlModifier | Qt::AltModifier,
                  QStringLiteral("€"));
  QApplication::sendEvent(left(), &altGr);
  EXPECT_EQ(left()->toPlainText(), QStringLiteral("€"));
}

// Holds the window's background thread until released, so the work a command queues behind it
// is surely still running while the test acts.
class HeldBackground {
 public:
  HeldBackground() {
    // The job holds its own share of the future's state, not a pointer to this object, so it may
    // still be waking after the object is gone.
    RunInBackground([held = release.get_future().share()] { held.wait(); });
  }
  ~HeldBackground() { letGo(); }
  void letGo() {
    // A second set_value() would throw, and the destructor comes here again after a test has
    // already let go.
    if (!released) release.set_value();
    released = true;
  }

 private:
  std::promise<void> release;
  bool released = false;
};

class Form1Busy : public Form1Test {
 protected:
  // Runs `during` while the command of `button` works, then lets the work go on.
  void whileWorking(const char* button, std::function<void()> during) {
    // Set before the click, which returns only when the command is over; the timer fires in the
    // event loop that runs meanwhile. Capturing `during` by reference works because the command
    // cannot finish before letGo(), which comes after it.
    QTimer::singleShot(0, &form, [&] {
      during();
      held.letGo();
    });
    click(button);
  }
  // As whileWorking, for a load through the left link.
  void whileLoading(std::function<void()> during) {
    QTimer::singleShot(0, &form, [&] {
      during();
      held.letGo();
    });
    clickLink("linkLabel1");
  }

  // Holds the thread from the start of the test, and only once: after letGo() a second command
  // would run unheld. As a member of the derived fixture it is destroyed before the members of
  // Form1Test.
  HeldBackground held;
};

// Input once queued came back after the work: a second command ran, typed text landed late.
TEST_F(Form1Busy, InputDuringWorkIsRefusedNotReplayed) {
  left()->setPlainText(QStringLiteral("a.de"));
  left()->setFocus();
  whileWorking("button1", [&] {
    QTest::keyClicks(left(), QStringLiteral("typed"));
    click("button2");
  });
  // Gives input that was queued rather than refused a chance to arrive before the checks.
  QTest::qWait(0);
  EXPECT_EQ(left()->toPlainText(), QStringLiteral("a.de"));
  EXPECT_FALSE(left()->isUndoAvailable()) << "Decode all ran after Encode all";
  EXPECT_EQ(right()->toPlainText(), QStringLiteral("a.de\n"));
  EXPECT_THAT(status().toStdString(), testing::HasSubstr("encoded"));
}

TEST_F(Form1Busy, EscapeStopsAConversionAndKeepsThePanes) {
  left()->setPlainText(QStringLiteral("bücher.de\nxn--ab!.de"));
  // markLine() counts lines from 1 and isMarked() from 0, so both mean the second line. The mark
  // and the old right text are there to show that a stopped command changes neither.
  left()->markLine(2);
  right()->setPlainText(QStringLiteral("old"));
  whileWorking("button1", [&] { QTest::keyClick(&form, Qt::Key_Escape); });
  EXPECT_EQ(right()->toPlainText(), QStringLiteral("old"));
  EXPECT_FALSE(right()->isUndoAvailable());
  EXPECT_TRUE(left()->list().isMarked(1));
  EXPECT_TRUE(dialogs.errors.isEmpty());
  EXPECT_THAT(status().toStdString(), testing::EndsWith("Stopped; the lists are as they were"));
}

TEST_F(Form1Busy, TheStopLinkBesideTheProgressLineStopsALoad) {
  writeBytes(file("names.txt"), "a.de\nb.de\n");
  dialogs.openAnswer = file("names.txt");
  left()->setPlainText(QStringLiteral("kept"));
  QLabel* stop = control<QLabel>("stopLink");
  EXPECT_FALSE(stop->isVisible());
  bool shown = false;
  whileLoading([&] {
    shown = stop->isVisible();
    QTest::mouseClick(stop, Qt::LeftButton, {}, stop->rect().center());
  });
  EXPECT_TRUE(shown);
  EXPECT_FALSE(stop->isVisible());
  EXPECT_EQ(left()->toPlainText(), QStringLiteral("kept"));
  EXPECT_THAT(status().toStdString(), testing::EndsWith("Stopped; the lists are as they were"));
}

// After skipping failing lines, line 4 on the left once stood beside line 5's result.
TEST_F(Form1Test, AFailingLineStaysInItsPlaceMarkedInBothPanes) {
  dialogs.failureAnswer = AfterFailure::SkipFailingLines;
  right()->setPlainText(QStringLiteral("xn--bcher-kva.de\n\nxn--ab!.de\nxn--fa-hia.de"));
  click("button2");
  EXPECT_EQ(left()->toPlainText(), QStringLiteral("bücher.de\nxn--ab!.de\nfaß.de\n"))
      << "the failing line stands unchanged in its place; the blank line is dropped";
  // The blank line on the right is dropped, so the rows part: the failing name is index 2 there
  // but index 1 on the left. The marks follow the name in each pane.
  EXPECT_TRUE(left()->list().isMarked(1));
  EXPECT_TRUE(right()->list().isMarked(2));
  EXPECT_FALSE(left()->list().isMarked(0));
  EXPECT_FALSE(left()->list().isMarked(2));

  // The mark goes once its line is edited, in that pane only.
  left()->setFocus();
  // Column 6 of "xn--ab!.de" is just before the "!", so Delete removes the character that made the
  // line fail.
  left()->setCursorPosition({1, 6});
  QTest::keyClick(left(), Qt::Key_Delete);
  EXPECT_FALSE(left()->list().isMarked(1));
  EXPECT_TRUE(right()->list().isMarked(2));
}

class Form1Keys : public Form1Test {
 protected:
  void SetUp() override {
    Form1Test::SetUp();
    form.activateWindow();
    // Keys and focus depend on the window being active. Failing here with ASSERT keeps the test
    // body from running.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  }
  void press(QWidget* to, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(to, static_cast<Qt::Key>(key), modifiers);
  }
};

TEST_F(Form1Keys, FindLooksInThePaneWithTheFocusIgnoringCase) {
  left()->setPlainText(QStringLiteral("bücher.de"));
  right()->setPlainText(QStringLiteral("a.de\nxn--bcher-kva.de\nXN--BCHER-KVA.example"));
  right()->setFocus();
  dialogs.findAnswer = FindRequest{QStringLiteral("BCHER")};
  press(right(), Qt::Key_F, Qt::ControlModifier);
  EXPECT_EQ(right()->cursorPosition(), (ListPane::Position{1, 9}));
  EXPECT_EQ(right()->selectedText(), QStringLiteral("bcher"));
  press(right(), Qt::Key_F3);
  EXPECT_EQ(right()->selectedText(), QStringLiteral("BCHER"));
  press(right(), Qt::Key_F3);  // round past the end
  EXPECT_EQ(right()->cursorPosition().line, 1);
  // Going back from the match on line index 1 finds none before it, so the search goes round the
  // start to index 2.
  press(right(), Qt::Key_F3, Qt::ShiftModifier);
  EXPECT_EQ(right()->cursorPosition().line, 2);
  EXPECT_FALSE(left()->hasSelection());

  // With match case on, this finds nothing: the second line has the text in lower case only, and
  // the third goes on with ".example" instead of ".DE".
  dialogs.findAnswer = FindRequest{QStringLiteral("BCHER-KVA.DE"), true};
  press(right(), Qt::Key_F, Qt::ControlModifier);
  EXPECT_FALSE(dialogs.lastFinds.back().matchCase) << "match case is off at first";
  EXPECT_THAT(status().toStdString(), testing::EndsWith("\u201cBCHER-KVA.DE\u201d not found"));
}

TEST_F(Form1Keys, GoToLineMovesTheCursorThere) {
  left()->setPlainText(QStringLiteral("a\nb\nc\nd"));
  left()->setFocus();
  // The dialog counts lines from 1 and the pane's positions from 0, so the answer 3 becomes line
  // index 2, column 0.
  dialogs.lineAnswer = 3;
  press(left(), Qt::Key_G, Qt::ControlModifier);
  ASSERT_EQ(dialogs.lineQuestions.size(), 1u);
  EXPECT_EQ(dialogs.lineQuestions[0], (std::pair<qsizetype, qsizetype>{1, 4}));
  EXPECT_EQ(left()->cursorPosition(), (ListPane::Position{2, 0}));
}

TEST_F(Form1Keys, EachCommandHasAKeyItsToolTipNames) {
  left()->setPlainText(QStringLiteral("bücher.de"));
  left()->setFocus();
  press(left(), Qt::Key_E, Qt::ControlModifier);
  EXPECT_EQ(right()->toPlainText(), QStringLiteral("xn--bcher-kva.de\n"));
  // Emptied so that the text seen next can only come from decoding the right pane.
  left()->setPlainText(QString());
  press(left(), Qt::Key_D, Qt::ControlModifier);
  EXPECT_EQ(left()->toPlainText(), QStringLiteral("bücher.de\n"));

  writeBytes(file("ace.txt"), "xn--p1ai\n");
  dialogs.openAnswer = file("ace.txt");
  // Opening and saving share a key between the panes: the focus decides which is meant, so both
  // act on the right one here. The tips below repeat the same keys for both sides.
  right()->setFocus();
  press(right(), Qt::Key_O, Qt::ControlModifier);
  EXPECT_EQ(right()->toPlainText(), QStringLiteral("xn--p1ai\n"));
  dialogs.saveAnswer = file("saved.txt");
  press(right(), Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(readBack(file("saved.txt")), QStringLiteral("xn--p1ai\n"));

  const std::pair<const char*, const char*> tips[] = {
      {"button1", "Ctrl+E"}, {"button2", "Ctrl+D"},    {"button3", "Ctrl+S"},
      {"button4", "Ctrl+S"}, {"linkLabel1", "Ctrl+O"}, {"linkLabel2", "Ctrl+O"}};
  for (const auto& [name, keys] : tips)
    EXPECT_THAT(control<QWidget>(name)->toolTip().toStdString(), testing::HasSubstr(keys)) << name;
}

TEST_F(Form1Keys, ATripleClickSelectsTheLine) {
  left()->setPlainText(QStringLiteral("one two.de three\nnext"));
  // Column 5 lies inside "two", between its t and w. cursorRect() is in the pane's coordinates
  // while the mouse events go to the viewport, hence the subtraction.
  const QPoint at = left()->cursorRect({0, 5}).center() - left()->viewport()->pos();
  QTest::mouseDClick(left()->viewport(), Qt::LeftButton, {}, at);
  EXPECT_EQ(left()->selectedText(), QStringLiteral("two"));
  QTest::mouseClick(left()->viewport(), Qt::LeftButton, {}, at);
  EXPECT_EQ(left()->selectedText(), QStringLiteral("one two.de three"));
}

// A joiner or a direction override once showed as nothing, so "a\u200Db" looked like "ab".
TEST_F(Form1Test, InvisibleCharactersShowAsMarks) {
  // Built from code points: QString::fromUtf16 would take a leading U+FEFF for a byte-order mark.
  const QString marks[] = {QString(QChar(0x200D)), QString(QChar(0x202E)), QString(QChar(0x2066)),
                           QString(QChar(0xFEFF)), QString::fromUcs4(U"\U000E0041")};
  for (const QString& hidden : marks) {
    const QString text = QStringLiteral("a") + hidden + QStringLiteral("b");
    left()->setPlainText(text);
    // The place just before "b", in UTF-16 units: 2 for a mark of one unit, 3 for U+E0041, which
    // takes a surrogate pair. The distance from column 1 is then the width of the hidden character
    // alone.
    const qsizetype after = text.size() - 1;
    EXPECT_GT(left()->cursorRect({0, after}).x() - left()->cursorRect({0, 1}).x(), 2)
        << "U+" << std::hex << int(hidden.at(0).unicode());
    EXPECT_EQ(left()->toPlainText(), text) << "the text itself stays as it is";
  }
}

// The highlight of a selected right-to-left line once stopped short of the pane's edge.
TEST_F(Form1Test, ASelectedRightToLeftLineIsHighlightedToTheEdge) {
  ListPane* pane = right();
  for (const QString& line : {q(u"مثال.إختبار"), q(u"مثال"), QStringLiteral("example.test")}) {
    pane->setPlainText(line + QStringLiteral("\nnext"));
    pane->setCursorPosition({0, 0});
    // Extends the selection across the line break to the start of the next line, so the break
    // itself is highlighted.
    pane->setCursorPosition({1, 0}, true);
    const QImage shown = pane->viewport()->grab().toImage();
    const int row = pane->cursorRect({0, 0}).center().y() - pane->viewport()->y();
    // The line break's highlight runs out to the right edge: every line runs left to right, a
    // right-to-left name's labels inside it.
    EXPECT_EQ(shown.pixelColor(shown.width() - 2, row), pane->palette().color(QPalette::Highlight))
        << line.toStdString();
  }
}

}  // namespace
}  // namespace idn::test
