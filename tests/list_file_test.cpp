#include "files/list_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "files/system_encoding.h"
#include "text/utf8.h"
#include "tests/list_file_fixture.h"
#include "tests/named_case.h"

namespace idn {
namespace {

using idn::test::ListFileTest;
using idn::test::PrintTo;
using idn::test::SystemSays;
using testing::StartsWith;

using namespace std::string_literals;

// Feeds `bytes` in pieces of `pieceSize` (0: all at once), as a reader with a small buffer would.
std::u16string decode(std::string_view bytes, std::size_t pieceSize = 0,
                      const std::string& encoding = "UTF-8") {
  ListFileDecoder decoder("names.txt", encoding);
  std::u16string text;
  if (pieceSize == 0) pieceSize = bytes.size() + 1;
  for (std::size_t at = 0; at < bytes.size(); at += pieceSize) {
    decoder.feed(bytes.substr(at, pieceSize), text);
  }
  decoder.finish(text);
  return text;
}

std::string decodeError(std::string_view bytes, std::size_t pieceSize = 0,
                        const std::string& encoding = "UTF-8") {
  try {
    decode(bytes, pieceSize, encoding);
  } catch (const ListFileError& error) {
    return error.what();
  }
  return "no error";
}

struct DecodeCase {
  const char* name;
  std::string bytes;
  std::u16string text;
};
const DecodeCase DECODED[] = {
    {"Empty", "", u""},
    {"Utf8", "m\xC3\xBCnchen\n\xF0\x9F\x98\x80", u"münchen\n😀"},
    {"Nul", "a\0b\0"s, u"a\0b\0"s},
    // Two NULs open a UTF-32 BE byte-order mark too; the third byte shows they are text.
    {"NulsThatLookLikeABom", "\0\0\0"s, u"\0\0\0"s},
    {"Utf8Bom", "\xEF\xBB\xBFm\xC3\xBCnchen", u"münchen"},
    {"Utf16LeBom", "\xFF\xFEz\0\xFC\0=\xD8\0\xDE"s, u"zü😀"},
    {"Utf16BeBom", "\xFE\xFF\0b\0\xFC\xD8=\xDE\0"s, u"bü😀"},
    {"Utf16BeNul", "\xFE\xFF\0\0\0a"s, u"\0a"s},
    {"Utf32LeBom", "\xFF\xFE\0\0b\0\0\0\0\xF6\x01\0"s, u"b😀"},
    {"Utf32BeBom", "\0\0\xFE\xFF\0\0\0b\0\x01\xF6\0"s, u"b😀"},
    // FF FE opens both UTF-16 LE and UTF-32 LE; only the next two bytes tell them apart.
    {"Utf16LeNotUtf32", "\xFF\xFE\0\x4E"s, u"一"},
    {"Utf16LeThenNulThenMore", "\xFF\xFEz\0\0\0"s, u"z\0"s},
    {"OnlyUtf8Bom", "\xEF\xBB\xBF", u""},
    {"OnlyUtf16LeBom", "\xFF\xFE", u""},
    {"OnlyUtf16BeBom", "\xFE\xFF", u""},
    {"OnlyUtf32LeBom", "\xFF\xFE\0\0"s, u""},
    {"OnlyUtf32BeBom", "\0\0\xFE\xFF"s, u""},
    {"BomOnlyOnce", "\xEF\xBB\xBF\xEF\xBB\xBF", u"\uFEFF"},
};
class Decoding : public testing::TestWithParam<DecodeCase> {};

TEST_P(Decoding, GivesTheTextWhateverThePieces) {
  for (std::size_t pieceSize : {0, 1, 2, 3, 5}) {
    EXPECT_EQ(decode(GetParam().bytes, pieceSize), GetParam().text) << "pieces of " << pieceSize;
  }
}

// The decoder must not care where a reader's buffer happens to end.
TEST_P(Decoding, SplitsInTwoAnywhere) {
  const std::string& bytes = GetParam().bytes;
  for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
    ListFileDecoder decoder("names.txt", "UTF-8");
    std::u16string text;
    decoder.feed(std::string_view(bytes).substr(0, cut), text);
    decoder.feed(std::string_view(bytes).substr(cut), text);
    decoder.finish(text);
    EXPECT_EQ(text, GetParam().text) << "cut " << cut;
  }
}
INSTANTIATE_TEST_SUITE_P(Known, Decoding, testing::ValuesIn(DECODED),
                         testing::PrintToStringParamName());

struct ErrorCase {
  const char* name;
  std::string bytes;
  std::string message;
};
const ErrorCase ERRORS[] = {
    {"Utf8Invalid", "ab\nc\xFF", "names.txt: invalid UTF-8 at line 2, byte 4"},
    {"LinesCountACrLfOnce", "a\r\nb\rc\xFF", "names.txt: invalid UTF-8 at line 3, byte 6"},
    {"Utf8OffsetCountsBom", "\xEF\xBB\xBFz\xC0\xAF", "names.txt: invalid UTF-8 at line 1, byte 4"},
    {"Utf8Surrogate", "ok\xED\xA0\x80", "names.txt: invalid UTF-8 at line 1, byte 2"},
    {"Utf8Cut", "a\xE2\x82", "names.txt: file ends inside a UTF-8 character (line 1, byte 1)"},
    {"HalfAUtf8Bom", "\xEF\xBB", "names.txt: file ends inside a UTF-8 character (line 1, byte 0)"},
    {"Utf16OddLength", "\xFF\xFEz\0y"s,
     "names.txt: file ends inside a UTF-16 character (line 1, byte 4)"},
    {"Utf16LeBomThenOneByte", "\xFF\xFE\0"s,
     "names.txt: file ends inside a UTF-16 character (line 1, byte 2)"},
    {"Utf16LoneLow", "\xFF\xFEz\0\0\xDC"s,
     "names.txt: invalid UTF-16 at line 1, byte 4 (lone surrogate)"},
    {"Utf16HighThenLetter", "\xFE\xFF\xD8\0\0a"s,
     "names.txt: invalid UTF-16 at line 1, byte 2 (lone surrogate)"},
    {"Utf16HighThenHigh", "\xFE\xFF\xD8\0\xD8\0\xDC\0"s,
     "names.txt: invalid UTF-16 at line 1, byte 2 (lone surrogate)"},
    {"Utf16HighAtEnd", "\xFF\xFE=\xD8"s,
     "names.txt: file ends inside a UTF-16 character (line 1, byte 2)"},
    {"Utf32Surrogate", "\xFF\xFE\0\0a\0\0\0\0\xD8\0\0"s,
     "names.txt: invalid UTF-32 at line 1, byte 8 (surrogate)"},
    {"Utf32AboveMaximum", "\0\0\xFE\xFF\0\x11\0\0"s,
     "names.txt: invalid UTF-32 at line 1, byte 4 (beyond U+10FFFF)"},
    {"Utf32Huge", "\0\0\xFE\xFF\xFF\xFF\xFF\xFF"s,
     "names.txt: invalid UTF-32 at line 1, byte 4 (beyond U+10FFFF)"},
    {"Utf32Cut", "\xFF\xFE\0\0a\0\0"s,
     "names.txt: file ends inside a UTF-32 character (line 1, byte 4)"},
};
class DecodingError : public testing::TestWithParam<ErrorCase> {};

TEST_P(DecodingError, NamesFileAndByte) {
  for (std::size_t pieceSize : {0, 1, 2, 3}) {
    EXPECT_EQ(decodeError(GetParam().bytes, pieceSize), GetParam().message)
        << "pieces of " << pieceSize;
  }
}
INSTANTIATE_TEST_SUITE_P(Known, DecodingError, testing::ValuesIn(ERRORS),
                         testing::PrintToStringParamName());

TEST(DecodingErrorText, KeepsWhatWasDecodedAndNothingMore) {
  // The UTF-16 and UTF-32 decoders once left their reserved room as NUL units behind the text
  // when they threw, so a caller converting "the text before the bad bytes" saw NULs.
  struct Bad {
    std::string bytes;
    std::u16string before;
  };
  const Bad cases[] = {
      {std::string("\xFF\xFE"
                   "a\0\n\0\0\xDC"
                   "b\0",
                   10),
       u"a\n"},
      {std::string("\xFF\xFE\0\0"
                   "a\0\0\0\0\xD8\0\0",
                   12),
       u"a"},
  };
  for (const Bad& bad : cases) {
    ListFileDecoder decoder("names.txt", "UTF-8");
    std::u16string text;
    EXPECT_THROW(decoder.feed(bad.bytes, text), ListFileError);
    EXPECT_EQ(text, bad.before);
  }
}

// Without a mark, where the system's encoding is Latin-1, the first line outside ASCII decides
// between UTF-8 and Latin-1 for the whole file.
const DecodeCase UNMARKED[] = {
    {"Utf8", "m\xC3\xBCnchen.de\n\xF0\x9F\x98\x80\n", u"münchen.de\n😀\n"},
    {"AsciiLinesThenUtf8", "a.de\nb.de\nb\xC3\xBC.de\n", u"a.de\nb.de\nbü.de\n"},
    {"Latin1", "m\xFCnchen.de\nb\xE9\n", u"münchen.de\nbé\n"},
    {"Latin1FirstLineDecidesForLaterUtf8", "\xFC\n\xC3\xBC\n", u"ü\nÃ¼\n"},
    {"OnlyAscii", "a.de\r\nb.de", u"a.de\r\nb.de"},
    // A UTF-8 lead byte and nothing after it, where the file ends, is no UTF-8.
    {"Utf8CutAtTheEnd", "a\xC3", u"aÃ"},
};
class DecodingWithoutMark : public testing::TestWithParam<DecodeCase> {};

TEST_P(DecodingWithoutMark, ReadsUtf8AsUtf8AndTheRestInTheSystemEncoding) {
  const std::string& bytes = GetParam().bytes;
  for (std::size_t pieceSize : {0, 1, 2, 3, 5}) {
    EXPECT_EQ(decode(bytes, pieceSize, "ISO-8859-1"), GetParam().text) << "pieces of " << pieceSize;
  }
  for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
    ListFileDecoder decoder("names.txt", "ISO-8859-1");
    std::string text;  // the UTF-8 path, whose UTF-8 input passes unchecked
    decoder.feed(std::string_view(bytes).substr(0, cut), text);
    decoder.feed(std::string_view(bytes).substr(cut), text);
    decoder.finish(text);
    std::string expected;
    AppendUtf8FromUtf16(GetParam().text, expected);
    EXPECT_EQ(text, expected) << "cut " << cut;
  }
}
INSTANTIATE_TEST_SUITE_P(Known, DecodingWithoutMark, testing::ValuesIn(UNMARKED),
                         testing::PrintToStringParamName());

// The rest of the file is not judged again: bytes that are not UTF-8 after a UTF-8 line are an
// error that says why the file was read as UTF-8.
TEST(DecodingWithoutMark, LaterBytesThatAreNotUtf8AreAnError) {
  for (std::size_t pieceSize : {0, 1, 4}) {
    EXPECT_EQ(
        decodeError("\xC3\xBC\n\xFC\n", pieceSize, "ISO-8859-1"),
        "names.txt: invalid UTF-8 at line 2, byte 3 (read as UTF-8, which its first line outside "
        "ASCII is)");
  }
  EXPECT_EQ(
      decodeError("\xC3\xBC\r\xFC", 0, "ISO-8859-1"),
      "names.txt: invalid UTF-8 at line 2, byte 3 (read as UTF-8, which its first line outside "
      "ASCII is)");
}

// Only the start of a very long line is held: its first 64 KB end inside a character here.
TEST(DecodingWithoutMark, LongLineIsJudgedByItsStart) {
  std::string bytes = "a";
  std::u16string text = u"a";
  for (int i = 0; i < 40000; ++i) {
    bytes += "\xC3\xBC";
    text += u"ü";
  }
  EXPECT_EQ(decode(bytes, 0, "ISO-8859-1"), text);
  EXPECT_EQ(decode(bytes, 4096, "ISO-8859-1"), text);
  std::string latin1(70001, '\xFC');
  std::u16string latin1Text(70001, u'ü');
  latin1[0] = 'a';
  latin1Text[0] = u'a';
  EXPECT_EQ(decode(latin1, 0, "ISO-8859-1"), latin1Text);
}

TEST(DecodingInASystemEncoding, ReadsAnEightBitEncoding) {
  EXPECT_EQ(decode("m\xFCnchen\n\xE9", 0, "ISO-8859-1"), u"münchen\né");
}

TEST(DecodingInASystemEncoding, ByteOrderMarkStillWins) {
  EXPECT_EQ(decode("\xEF\xBB\xBFm\xC3\xBC", 0, "ISO-8859-1"), u"mü");
}

TEST(DecodingInASystemEncoding, JoinsMultiByteCharactersSplitBetweenPieces) {
  for (std::size_t pieceSize : {0, 1, 3}) {
    EXPECT_EQ(decode("a\xC6\xFC\xCB\xDC\n", pieceSize, "EUC-JP"), u"a日本\n");
  }
}

TEST(DecodingInASystemEncoding, ReportsInvalidAndCutCharacters) {
  EXPECT_EQ(decodeError("ab\xC6 ", 1, "EUC-JP"), "names.txt: invalid EUC-JP at line 1, byte 2");
  EXPECT_EQ(decodeError("ab\xC6\xFC\xCB", 2, "EUC-JP"),
            "names.txt: file ends inside an EUC-JP character (line 1, byte 4)");
}

TEST(DecodingInASystemEncoding, UnknownEncodingIsAnError) {
  EXPECT_THAT(decodeError("abc", 0, "NO-SUCH-ENCODING"),
              StartsWith("names.txt: cannot read text in NO-SUCH-ENCODING: "));
}

TEST(SystemEncoding, IsNeverEmptyAndNeverPlainAscii) {
  EXPECT_FALSE(SystemEncoding().empty());
  EXPECT_NE(SystemEncoding(), "ANSI_X3.4-1968");
}

// Under wine in code page 1252 as much as in a UTF-8 system: Notepad saves UTF-8 without a mark.
TEST_F(ListFileTest, ReadsUtf8WithoutMarkWhateverTheSystemEncoding) {
  file("utf8.txt", "a.de\nm\xC3\xBCnchen.de\n");
  EXPECT_EQ(ReadListFile(path("utf8.txt")), u"a.de\nmünchen.de\n");
  if (IsUtf8Name(SystemEncoding())) return;
  file("ansi.txt", "a.de\nm\xFCnchen.de\n");
  EXPECT_EQ(ReadListFile(path("ansi.txt")), u"a.de\nmünchen.de\n");
}

TEST_F(ListFileTest, ReadsAByteOrderMarkedFile) {
  file("names.txt", "\xFF\xFEm\0\xFC\0\n\0"s);
  EXPECT_EQ(ReadListFile(path("names.txt")), u"mü\n");
}

// The reader's buffer ends inside characters many times over in a list this long. The mark
// makes it UTF-8 whatever the system's encoding.
TEST_F(ListFileTest, ReadsAListLongerThanItsBuffer) {
  std::string bytes = "\xEF\xBB\xBF";
  std::u16string text;
  for (int i = 0; i < 300000; ++i) {
    bytes += "b\xC3\xBC\xE2\x82\xAC\xF0\x9F\x98\x80\n";
    text += u"bü€😀\n";
  }
  file("names.txt", bytes);
  EXPECT_EQ(ReadListFile(path("names.txt")), text);
}

TEST_F(ListFileTest, ReadErrorsNameTheFile) {
  EXPECT_THAT(errorOf([&] { ReadListFile(path("missing.txt")); }),
              SystemSays(path("missing.txt"), "No such file or directory"));
  EXPECT_EQ(errorOf([&] { ReadListFile(dir.string()); }), dir.string() + ": Is a directory");
  file("bad.txt", "\xEF\xBB\xBFok\n\xC3(");
  EXPECT_EQ(errorOf([&] { ReadListFile(path("bad.txt")); }),
            path("bad.txt") + ": invalid UTF-8 at line 2, byte 6");
}

// On Windows the name goes to the system as UTF-16, so it need not fit the ANSI code page.
TEST_F(ListFileTest, NamesOutsideTheCodePageWork) {
  const std::u8string name = u8"例子-münchen-😀.txt";
  const std::u8string full = (dir / std::filesystem::path(name)).u8string();
  const std::string bytes(full.begin(), full.end());
  WriteListFile(bytes, u"例子.测试\n");
  EXPECT_TRUE(std::filesystem::exists(dir / std::filesystem::path(name)));
  EXPECT_EQ(ReadListFile(bytes), u"例子.测试\n");
}

TEST_F(ListFileTest, WritesUtf8WithoutByteOrderMark) {
  WriteListFile(path("out.txt"), u"münchen\n😀\n", "UTF-8");
  EXPECT_EQ(slurp(path("out.txt")), "m\xC3\xBCnchen\n\xF0\x9F\x98\x80\n");
  EXPECT_EQ(decode(slurp(path("out.txt"))), u"münchen\n😀\n");
}

TEST_F(ListFileTest, WritesInTheSystemEncoding) {
  WriteListFile(path("out.txt"), u"a\0b\n"s);
  EXPECT_EQ(ReadListFile(path("out.txt")), u"a\0b\n"s);
}

TEST_F(ListFileTest, WritesAnEightBitEncoding) {
  WriteListFile(path("out.txt"), u"münchen\n", "ISO-8859-1");
  EXPECT_EQ(slurp(path("out.txt")), "m\xFCnchen\n");
}

// Rather than lose the characters the encoding lacks, the file becomes UTF-8 with a mark that
// says so to any reader.
TEST_F(ListFileTest, FallsBackToMarkedUtf8WhereTheEncodingLacksACharacter) {
  WriteListFile(path("out.txt"), u"münchen\n例子\n", "ISO-8859-1");
  EXPECT_EQ(slurp(path("out.txt")), "\xEF\xBB\xBFm\xC3\xBCnchen\n\xE4\xBE\x8B\xE5\xAD\x90\n");
  EXPECT_EQ(ReadListFile(path("out.txt")), u"münchen\n例子\n");
}

TEST_F(ListFileTest, ReplacesTheWholeOldFile) {
  file("out.txt", "a much longer old list\n");
  WriteListFile(path("out.txt"), u"new\n", "UTF-8");
  EXPECT_EQ(slurp(path("out.txt")), "new\n");
  EXPECT_EQ(fileNames(), std::vector<std::string>{"out.txt"});
}

TEST_F(ListFileTest, LoneSurrogateIsRefusedAndTheOldFileKept) {
  file("out.txt", "old\n");
  EXPECT_EQ(errorOf([&] { WriteListFile(path("out.txt"), u"ok\n\xD83D\n", "UTF-8"); }),
            path("out.txt") +
                ": the text holds a lone surrogate at unit 3, which no Unicode file can carry");
  EXPECT_EQ(slurp(path("out.txt")), "old\n");
  EXPECT_EQ(fileNames(), std::vector<std::string>{"out.txt"});
}

TEST_F(ListFileTest, WriteErrorsNameTheFile) {
  EXPECT_THAT(errorOf([&] { WriteListFile(path("no/such/dir.txt"), u"a\n", "UTF-8"); }),
              SystemSays(path("no/such/dir.txt"), "No such file or directory"));
  EXPECT_EQ(errorOf([&] { WriteListFile(dir.string(), u"a\n", "UTF-8"); }),
            dir.string() + ": Is a directory");
  EXPECT_THAT(errorOf([&] { WriteListFile(path("out.txt"), u"a\n", "NO-SUCH-ENCODING"); }),
              StartsWith(path("out.txt") + ": cannot write text in NO-SUCH-ENCODING: "));
}

#ifdef _WIN32
// Windows will not replace a read-only file, where POSIX renames over it: the refusal must keep
// the old list and leave no temporary file behind.
TEST_F(ListFileTest, ReadOnlyFileIsKeptWhole) {
  file("out.txt", "old\n");
  namespace fs = std::filesystem;
  fs::permissions(dir / "out.txt",
                  fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  EXPECT_THAT(errorOf([&] { WriteListFile(path("out.txt"), u"new\n", "UTF-8"); }),
              StartsWith(path("out.txt") + ": "));
  fs::permissions(dir / "out.txt", fs::perms::owner_write, fs::perm_options::add);
  EXPECT_EQ(slurp(path("out.txt")), "old\n");
  EXPECT_EQ(fileNames(), std::vector<std::string>{"out.txt"});
}
#endif

}  // namespace
}  // namespace idn
