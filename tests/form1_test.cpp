#include "app/form1.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <utility>
#include <vector>

#include "files/list_file.h"
#include "files/system_encoding.h"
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
  const char16_t* unicode;      // typed into the left pane
  const char16_t* ace;          // what encode all gives
  const char16_t* unicodeBack;  // what decode all gives from that
};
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
  right()->setPlainText(QStringLiteral("old text"));
  click("button1");
  EXPECT_EQ(right()->toPlainText(), q(GetParam().ace));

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
  const char16_t* kept;  // the target pane afterwards
  int line;              // 1-based, as the report names it
};
// A label whose characters lie too far apart for the codec's integers.
const QString FAR_APART = QString(3000, u'a') + q(u"\U0010FFFF") + QStringLiteral(".de");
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
  const QString sourceText = source->toPlainText();
  click(c.encode ? "button1" : "button2");

  EXPECT_EQ(target->toPlainText(), q(c.kept));
  EXPECT_EQ(source->toPlainText(), sourceText);
  ASSERT_EQ(dialogs.errors.size(), 1);
  const QString failing = sourceText.split(u'\n')[c.line - 1].left(40);
  EXPECT_THAT(dialogs.errors[0].toStdString(),
              StartsWith(QStringLiteral("Line %1 ").arg(c.line).toStdString()));
  EXPECT_THAT(dialogs.errors[0].toStdString(), HasSubstr(failing.toStdString()));
  EXPECT_EQ(source->cursorPosition().line, c.line - 1);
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

// Loading, by the links and by dropping a file.

struct LoadCase {
  const char* name;
  QByteArray bytes;
  const char16_t* text;
};
const LoadCase LOADS[] = {
    {"NoByteOrderMark", "xn--bcher-kva.de\nexample.com\n", u"xn--bcher-kva.de\nexample.com\n"},
    {"Utf8Mark",
     "\xEF\xBB\xBF"
     "b\xC3\xBC"
     "cher.de\r\nx.de",
     u"bücher.de\nx.de"},
    {"Utf16LittleEndianMark", QByteArray("\xFF\xFE\x8B\x4F\x50\x5B.\0c\0o\0m\0", 14), u"例子.com"},
    {"Utf16BigEndianMark", QByteArray("\xFE\xFF\x4F\x8B\x5B\x50\0.\0c\0o\0m", 14), u"例子.com"},
    {"Utf32LittleEndianMark", QByteArray("\xFF\xFE\0\0\xFC\0\0\0.\0\0\0d\0\0\0e\0\0\0", 20),
     u"ü.de"},
    {"EmptyFile", "", u""},
};
class Form1Load : public Form1Test, public testing::WithParamInterface<LoadCase> {};

TEST_P(Form1Load, LeftLinkReplacesLeftPaneOnly) {
  writeBytes(file("list.txt"), GetParam().bytes);
  dialogs.openAnswer = file("list.txt");
  left()->setPlainText(QStringLiteral("old text"));
  right()->setPlainText(QStringLiteral("other pane"));
  clickLink("linkLabel1");

  EXPECT_EQ(dialogs.openTitles, QStringList{QStringLiteral("Load Unicode names")});
  EXPECT_TRUE(dialogs.openFilters.value(0).contains(QStringLiteral("*.txt")));
  EXPECT_EQ(left()->toPlainText(), q(GetParam().text));
  EXPECT_EQ(right()->toPlainText(), QStringLiteral("other pane"));
  EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join(u'\n').toStdString();
}
INSTANTIATE_TEST_SUITE_P(Encodings, Form1Load, testing::ValuesIn(LOADS),
                         testing::PrintToStringParamName());

TEST_F(Form1Test, RightLinkLoadsRightPaneWithItsOwnTitle) {
  writeBytes(file("ace.txt"), "xn--fa-hia.de\n");
  dialogs.openAnswer = file("ace.txt");
  left()->setPlainText(QStringLiteral("other pane"));
  clickLink("linkLabel2");
  EXPECT_EQ(dialogs.openTitles, QStringList{QStringLiteral("Load ACE names")});
  EXPECT_EQ(right()->toPlainText(), QStringLiteral("xn--fa-hia.de\n"));
  EXPECT_EQ(left()->toPlainText(), QStringLiteral("other pane"));
}

TEST_F(Form1Test, CancelledLoadChangesNothing) {
  left()->setPlainText(QStringLiteral("old text"));
  clickLink("linkLabel1");
  EXPECT_EQ(dialogs.openTitles.size(), 1);
  EXPECT_EQ(left()->toPlainText(), QStringLiteral("old text"));
  EXPECT_TRUE(dialogs.errors.isEmpty());
}

struct BadFileCase {
  const char* name;
  std::optional<QByteArray> bytes;  // nothing: the file does not exist
  const char* where;                // the report says where the file is at fault
};
const BadFileCase BAD_FILES[] = {
    // The line for the reader, the byte as before.
    {"InvalidUtf8", QByteArray("\xEF\xBB\xBFok.de\n\xC3(.de"), "line 2, byte 9"},
    {"TruncatedUtf16", QByteArray("\xFF\xFEx\0\n\0y", 7), "line 2, byte 6"},
    {"Missing", std::nullopt, ""},
};
class Form1BadFile : public Form1Test, public testing::WithParamInterface<BadFileCase> {};

TEST_P(Form1BadFile, ReportsFileAndKeepsPane) {
  if (GetParam().bytes) writeBytes(file("bad.txt"), *GetParam().bytes);
  dialogs.openAnswer = file("bad.txt");
  left()->setPlainText(QStringLiteral("old text"));
  clickLink("linkLabel1");
  EXPECT_EQ(left()->toPlainText(), QStringLiteral("old text"));
  ASSERT_EQ(dialogs.errors.size(), 1);
  EXPECT_THAT(dialogs.errors[0].toStdString(), StartsWith("Could not load the list: "));
  EXPECT_TRUE(dialogs.errors[0].contains(file("bad.txt"))) << dialogs.errors[0].toStdString();
  EXPECT_TRUE(dialogs.errors[0].contains(QString::fromLatin1(GetParam().where)))
      << dialogs.errors[0].toStdString();
  EXPECT_EQ(status(), QStringLiteral("1 name left, 0 right\nCould not load the list"));
  EXPECT_TRUE(form.isVisible());
}
INSTANTIATE_TEST_SUITE_P(Files, Form1BadFile, testing::ValuesIn(BAD_FILES),
                         testing::PrintToStringParamName());

TEST_F(Form1Test, DroppedFileLoadsIntoThatPane) {
  writeBytes(file("dropped.txt"), "xn--mnchen-3ya.de\n");
  right()->setPlainText(QStringLiteral("old text"));
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(file("dropped.txt"))});
  QWidget* target = right()->viewport();
  const QPoint at = target->rect().center();
  QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  enter.ignore();
  QApplication::sendEvent(target, &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &drop);

  EXPECT_EQ(right()->toPlainText(), QStringLiteral("xn--mnchen-3ya.de\n"));
  EXPECT_TRUE(dialogs.openTitles.isEmpty());
}

// Saving.

struct SaveCase {
  const char* name;
  const char16_t* text;
};
const SaveCase SAVES[] = {
    {"AsciiList", u"xn--bcher-kva.de\nexample.com\n"},
    {"EmptyPane", u""},
    {"ManyScripts", u"bücher.de\nпример.рф\nελληνικά.gr\n例子.com\n😀.example\n"},
    // toPlainText() turns a no-break space into a plain one; the file must not.
    {"NoBreakSpaceInside", u"a\u00a0b.de\n"},
};
class Form1Save : public Form1Test, public testing::WithParamInterface<SaveCase> {};

TEST_P(Form1Save, WritesPaneAsShownThenSaysWhere) {
  const QString text = q(GetParam().text);
  writeBytes(file("list.txt"), "an older list\n");
  dialogs.saveAnswer = file("list.txt");
  left()->setPlainText(text);
  click("button3");

  ASSERT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join(u'\n').toStdString();
  EXPECT_TRUE(dialogs.saveFilters.value(0).contains(QStringLiteral("Unicode")));
  EXPECT_EQ(readBack(file("list.txt")), text);
  // Only where the system's encoding cannot hold a character does a byte-order mark appear.
  if (SystemEncoding() == "UTF-8") {
    EXPECT_EQ(readBytes(file("list.txt")), text.toUtf8());
  }
  EXPECT_EQ(dialogs.informations,
            QStringList{QStringLiteral("The list was saved to ") + file("list.txt")});
  EXPECT_EQ(dialogs.captions, QStringList{QStringLiteral("List saved")});
}
INSTANTIATE_TEST_SUITE_P(Texts, Form1Save, testing::ValuesIn(SAVES),
                         testing::PrintToStringParamName());

TEST_F(Form1Test, SaveRightWritesRightPaneWithItsOwnFilter) {
  dialogs.saveAnswer = file("ace.txt");
  right()->setPlainText(QStringLiteral("xn--fa-hia.de\n"));
  left()->setPlainText(QStringLiteral("not this one"));
  click("button4");
  EXPECT_TRUE(dialogs.saveFilters.value(0).contains(QStringLiteral("ACE")));
  EXPECT_EQ(readBytes(file("ace.txt")), QByteArray("xn--fa-hia.de\n"));
  EXPECT_EQ(dialogs.informations.size(), 1);
}

// Either Save writes both panes as one CSV file when the user picks that type: the n-th name of
// one pane beside the n-th of the other, blank lines skipped, a comma or quote in a name quoted.
TEST_F(Form1Test, SaveAsCsvWritesBothPanesSideBySide) {
  left()->setPlainText(QStringLiteral("bücher.de\n\n  例子.com  \na,\"b\".de\n"));
  right()->setPlainText(QStringLiteral("xn--bcher-kva.de\r\nxn--fsqu00a.com\na,\"b\".de"));
  dialogs.saveAnswer = file("both.CSV");
  click("button4");
  EXPECT_TRUE(dialogs.saveFilters.value(0).contains(QStringLiteral("(*.csv)")));
  ASSERT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join(u'\n').toStdString();
  EXPECT_EQ(readBytes(file("both.CSV")),
            QStringLiteral("unicode,ascii\r\nbücher.de,xn--bcher-kva.de\r\n例子.com,xn--fsqu00a.com\r\n"
                           "\"a,\"\"b\"\".de\",\"a,\"\"b\"\".de\"\r\n")
                .toUtf8());
  EXPECT_EQ(dialogs.informations,
            QStringList{QStringLiteral("The list was saved to ") + file("both.CSV")});

  // Panes of different lengths have no rows to pair: nothing is written.
  dialogs.informations.clear();
  right()->setPlainText(QStringLiteral("xn--bcher-kva.de"));
  dialogs.saveAnswer = file("uneven.csv");
  click("button3");
  EXPECT_FALSE(QFile::exists(file("uneven.csv")));
  EXPECT_THAT(dialogs.informations.value(0).toStdString(),
              testing::HasSubstr("The left pane holds 3 names and the right one 1"));
}

TEST_F(Form1Test, SavePathIsReportedInFull) {
  QDir::setCurrent(dir.path());
  dialogs.saveAnswer = QStringLiteral("relative.txt");
  right()->setPlainText(QStringLiteral("x.de\n"));
  click("button4");
  EXPECT_EQ(dialogs.informations,
            QStringList{QStringLiteral("The list was saved to ") + file("relative.txt")});
}

TEST_F(Form1Test, CancelledSaveWritesNothing) {
  left()->setPlainText(QStringLiteral("x.de\n"));
  click("button3");
  EXPECT_EQ(dialogs.saveFilters.size(), 1);
  EXPECT_TRUE(dialogs.informations.isEmpty());
  EXPECT_TRUE(dialogs.errors.isEmpty());
  EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

struct FailedSaveCase {
  const char* name;
  const char* path;  // inside the temporary folder; "" is the folder itself
  const char16_t* text;
};
const FailedSaveCase FAILED_SAVES[] = {
    {"FolderMissing", "no/such/folder/list.txt", u"x.de\n"},
    {"PathIsAFolder", "", u"x.de\n"},
    // No encoding can carry half a surrogate pair; the old file must survive the attempt.
    {"LoneSurrogateKeepsOldFile", "old.txt", u"x\xD800.de\n"},
};
class Form1FailedSave : public Form1Test, public testing::WithParamInterface<FailedSaveCase> {};

TEST_P(Form1FailedSave, ReportsAndClaimsNoSuccess) {
  writeBytes(file("old.txt"), "the old list\n");
  const QString path = QDir::cleanPath(dir.filePath(QString::fromLatin1(GetParam().path)));
  dialogs.saveAnswer = path;
  left()->setPlainText(q(GetParam().text));
  click("button3");

  ASSERT_EQ(dialogs.errors.size(), 1);
  EXPECT_THAT(dialogs.errors[0].toStdString(), StartsWith("Could not save the list: "));
  EXPECT_TRUE(dialogs.errors[0].contains(path)) << dialogs.errors[0].toStdString();
  EXPECT_TRUE(dialogs.informations.isEmpty());
  EXPECT_EQ(status(), QStringLiteral("1 name left, 0 right\nCould not save the list"));
  EXPECT_EQ(readBytes(file("old.txt")), QByteArray("the old list\n"));
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList{QStringLiteral("old.txt")});
  EXPECT_EQ(left()->toPlainText(), q(GetParam().text));
}
INSTANTIATE_TEST_SUITE_P(Paths, Form1FailedSave, testing::ValuesIn(FAILED_SAVES),
                         testing::PrintToStringParamName());

// The window itself: size, layout, keyboard.

QSize designSize(const QFont& font, int width, int height) {
  const QFontMetrics metrics(font);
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
    EXPECT_LE(link.x(), designed.x()) << name;
  }

  auto* frame1 = control<QGroupBox>("groupBox1");
  auto* frame2 = control<QGroupBox>("groupBox2");
  auto* frame3 = control<QGroupBox>("groupBox3");
  EXPECT_EQ(frame1->pos(), at(3, 3, 0, 0).topLeft());
  EXPECT_EQ(frame2->width(), at(0, 0, 199, 0).width());
  EXPECT_LE(std::abs(frame1->width() - frame3->width()), 1);  // the two shared columns
  EXPECT_LT(frame1->geometry().right(), frame3->x());
  EXPECT_LT(frame3->geometry().right(), frame2->x());
  for (QGroupBox* frame : {frame1, frame2}) {
    const QRect pane = frame->findChild<ListPane*>()->geometry();
    EXPECT_EQ(pane.topLeft(), at(3, 17, 0, 0).topLeft());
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
  QApplication::setFont(original);

  EXPECT_EQ(scaled.size(), designSize(larger, 607, 389));
  EXPECT_GT(scaled.width(), normal.width() * 3 / 2);
  EXPECT_GT(scaled.height(), normal.height() * 3 / 2);
  EXPECT_EQ(scaled.findChild<QPushButton*>(QStringLiteral("button1"))->size(),
            designSize(larger, 169, 31));
}

TEST_F(Form1Test, TabRunsThroughPanesLinksThenButtons) {
  form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  ASSERT_EQ(QApplication::focusWidget(), left());
  const char* const chain[] = {"linkLabel1", "textBox2",  "linkLabel2", "button1",
                               "button2",    "button3",   "button4",    "comboBox1",
                               "checkBox2",  "checkBox3", "textBox1"};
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
  EXPECT_EQ(link->focusPolicy() & Qt::TabFocus, Qt::TabFocus);
  link->setFocus(Qt::TabFocusReason);
  QTest::keyClick(link, GetParam().key);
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
  EXPECT_EQ(right()->toPlainText(), QString());
}

// A pasted list far longer than a screenful arrives whole, and typing goes on at its end.
TEST_F(Form1Test, PasteHasNoLengthLimit) {
  QString list;
  for (int i = 0; i < 4000; ++i)
    list += QStringLiteral("name%1.example\n").arg(i, 5, 10, QChar(u'0'));
  ASSERT_GT(list.size(), 40000);
  QApplication::clipboard()->setText(list);
  left()->paste();
  QTest::keyClicks(left(), QStringLiteral("last.de"));
  EXPECT_EQ(left()->toPlainText(), list + QStringLiteral("last.de"));
}

}  // namespace
}  // namespace idn::test

int main(int argc, char** argv) {
  // Test discovery runs this binary at build time, outside CTest's environment.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  testing::InitGoogleTest(&argc, argv);
  QApplication application(argc, argv);
  return RUN_ALL_TESTS();
}
