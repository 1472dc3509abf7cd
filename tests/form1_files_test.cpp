// The window's lists on disk: loading by the links and by a dropped file, in every encoding a
// list may come in, and saving a pane (or both side by side), and what a failed load or save
// leaves.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QUrl>
#include <optional>

#include "files/system_encoding.h"
#include "tests/form1_fixture.h"
#include "tests/named_case.h"

namespace idn::test {
namespace {

using idn::test::PrintTo;
using testing::StartsWith;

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
  drop(right()->viewport(), {QUrl::fromLocalFile(file("dropped.txt"))});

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

const QString BOTH_PANES = QStringLiteral("Both panes side by side, CSV (*.csv)");

// Either Save writes both panes as one CSV file when the user picks that type: the n-th name of
// one pane beside the n-th of the other, blank lines skipped, a comma or quote in a name quoted.
TEST_F(Form1Test, SaveAsCsvWritesBothPanesSideBySide) {
  left()->setPlainText(QStringLiteral("bücher.de\n\n  例子.com  \na,\"b\".de\n"));
  right()->setPlainText(QStringLiteral("xn--bcher-kva.de\r\nxn--fsqu00a.com\na,\"b\".de"));
  dialogs.saveAnswer = file("both.CSV");
  dialogs.saveType = BOTH_PANES;
  click("button4");
  EXPECT_TRUE(dialogs.saveFilters.value(0).split(QStringLiteral(";;")).contains(BOTH_PANES));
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

// The type chosen decides what the file holds, not the end of its name: a list saved as x.csv
// was once written as both panes, and both panes under a name of another ending as one list.
TEST_F(Form1Test, SaveWritesWhatTheChosenTypeHolds) {
  const QString unicode = QStringLiteral("bücher.de\n例子.com\n");
  const QString ace = QStringLiteral("xn--bcher-kva.de\nxn--fsqu00a.com\n");
  const QByteArray table = QStringLiteral("unicode,ascii\r\nbücher.de,xn--bcher-kva.de\r\n"
                                          "例子.com,xn--fsqu00a.com\r\n")
                               .toUtf8();
  const struct {
    const char* button;
    QString type;  // empty: the pane's own list type, offered first
    const char* name;
    const QString* list;  // what the file reads back as; none for both panes
  } CASES[] = {
      {"button3", {}, "names.csv", &unicode},
      {"button4", {}, "ace.CSV", &ace},
      {"button4", QStringLiteral("All files (*)"), "ace.csv", &ace},
      {"button3", BOTH_PANES, "both.txt", nullptr},
      {"button4", BOTH_PANES, "both", nullptr},
  };
  left()->setPlainText(unicode);
  right()->setPlainText(ace);
  for (const auto& save : CASES) {
    SCOPED_TRACE(save.name);
    dialogs.saveAnswer = file(save.name);
    dialogs.saveType = save.type;
    click(save.button);
    ASSERT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join(u'\n').toStdString();
    if (save.list) {
      EXPECT_EQ(readBack(file(save.name)), *save.list);
    } else {
      EXPECT_EQ(readBytes(file(save.name)), table);
    }
  }
}

// Half a surrogate pair in either pane was once written as U+FFFD, a character the list never
// held, with "saved" said. The save fails as a pane's does, and the old file stays.
TEST_F(Form1Test, SaveAsCsvRefusesALoneSurrogateInEitherPane) {
  const struct {
    const char* pane;
    const char16_t *left, *right;
  } CASES[] = {{"left", u"x\xD800.de\n", u"x.de\n"},
               {"right", u"x.de\ny.de\n", u"x.de\nx\xDC00.de"}};
  for (const auto& panes : CASES) {
    SCOPED_TRACE(panes.pane);
    dialogs.errors.clear();
    writeBytes(file("both.csv"), "the old table\n");
    left()->setPlainText(q(panes.left));
    right()->setPlainText(q(panes.right));
    dialogs.saveAnswer = file("both.csv");
    dialogs.saveType = BOTH_PANES;
    click("button3");
    ASSERT_EQ(dialogs.errors.size(), 1);
    EXPECT_EQ(dialogs.errors[0], QStringLiteral("Could not save the list: ") + file("both.csv") +
                                     QStringLiteral(": a pane holds a lone surrogate, which no "
                                                    "Unicode file can carry"));
    EXPECT_TRUE(dialogs.informations.isEmpty());
    EXPECT_EQ(readBytes(file("both.csv")), QByteArray("the old table\n"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("both.csv")});
  }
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

}  // namespace
}  // namespace idn::test
