#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/list_converter.h"
#include "tests/named_case.h"
#include "tests/whole_list.h"

namespace idn {
namespace {

using idn::test::PrintTo;
using testing::HasSubstr;

struct ListCase {
  const char* name;
  std::u16string input, output;
};

const ListCase ENCODE_LISTS[] = {
    {"Empty", u"", u""},
    {"OnlyBlankLines", u"\n \n\t\r\n\u3000\u00A0\n", u""},
    {"OneNameWithoutBreak", u"m\u00FCnchen.de", u"xn--mnchen-3ya.de\n"},
    {"LfBreaks", u"m\u00FCnchen.de\ncaf\u00E9.fr\n", u"xn--mnchen-3ya.de\nxn--caf-dma.fr\n"},
    {"CrLfBreaks", u"m\u00FCnchen.de\r\ncaf\u00E9.fr\r\n", u"xn--mnchen-3ya.de\nxn--caf-dma.fr\n"},
    {"LoneCrBreaks", u"m\u00FCnchen.de\rcaf\u00E9.fr", u"xn--mnchen-3ya.de\nxn--caf-dma.fr\n"},
    {"LfCrIsTwoBreaks", u"a\n\rb", u"a\nb\n"},
    {"BlankLinesDropped", u"\n\na\n\n\nb\n\n", u"a\nb\n"},
    {"UnicodeWhiteSpaceTrimmed",
     u"\u3000\u00A0\u2003m\u00FCnchen.de\u205F\u202F\u0085\u2028\u2029\u1680\u000B\u000C",
     u"xn--mnchen-3ya.de\n"},
    {"InnerSpaceKept", u"  a b.c  ", u"a b.c\n"},
    // U+200B is not White_Space: it stays and makes the label non-ASCII.
    {"ZeroWidthSpaceNotTrimmed", u"\u200Ba", u"xn--a-pgn\n"},
    // A byte-order mark opening a line is what joining files leaves; elsewhere it is kept.
    {"ByteOrderMarkOpeningALineDropped", u"a\n\uFEFFb.com\n \uFEFF c\n\uFEFF", u"a\nb.com\nc\n"},
    {"ByteOrderMarkInsideKept", u"b\uFEFF.com", u"xn--b-7m0i.com\n"},
};

class EncodeListCase : public testing::TestWithParam<ListCase> {};

TEST_P(EncodeListCase, Converts) {
  const ListResult result = EncodeList(GetParam().input);
  EXPECT_EQ(result.text, GetParam().output);
  EXPECT_FALSE(result.error.has_value());
}

INSTANTIATE_TEST_SUITE_P(Lists, EncodeListCase, testing::ValuesIn(ENCODE_LISTS),
                         testing::PrintToStringParamName());

TEST(DecodeList, ConvertsEveryLineBack) {
  const ListResult result =
      DecodeList(u"xn--mnchen-3ya.de\r\n\r\n  xn--fsqu00a.xn--0zwm56d\rxn--e28h.com");
  EXPECT_EQ(result.text, u"m\u00FCnchen.de\n\u4F8B\u5B50.\u6D4B\u8BD5\n\U0001F600.com\n");
  EXPECT_FALSE(result.error.has_value());
}

TEST(DecodeList, FailingLineKeepsWhatCameBeforeAndNamesTheLine) {
  // Line 3 counts the blank line 2, so the number matches what an editor shows.
  const ListResult result = DecodeList(u"xn--mnchen-3ya.de\n\n  xn--a!b.de \nxn--caf-dma.fr\n");
  EXPECT_EQ(result.text, u"m\u00FCnchen.de\n");
  ASSERT_TRUE(result.error.has_value());
  EXPECT_EQ(result.error->number, 3u);
  EXPECT_EQ(result.error->text, u"  xn--a!b.de ");
  EXPECT_EQ(result.error->message, "invalid digit character '!'");
}

TEST(DecodeList, FirstLineFailingGivesEmptyResult) {
  const ListResult result = DecodeList(u"xn--9\nxn--caf-dma.fr");
  EXPECT_EQ(result.text, u"");
  ASSERT_TRUE(result.error.has_value());
  EXPECT_EQ(result.error->number, 1u);
}

TEST(DecodeList, LoneSurrogateResultIsAnError) {
  // "xn--" then the number for U+D800: decodable, but no text file can hold the result.
  const ListResult result = DecodeList(u"a.de\nxn--ib9b\n");
  EXPECT_EQ(result.text, u"a.de\n");
  ASSERT_TRUE(result.error.has_value());
  EXPECT_EQ(result.error->number, 2u);
  EXPECT_THAT(result.error->message, HasSubstr("lone surrogate U+D800"));
}

// "ib9b66e" decodes to the code points U+D800 and U+DC00: what an encoder that counted UTF-16
// units made of U+10000. Side by side they are that character again, so such old labels keep
// resolving; only their re-encoding differs, in the form every code-point encoder gives.
TEST(DecodeList, SurrogateCodePointsSpellingAPairDecodeToThatCharacter) {
  EXPECT_EQ(DecodeList(u"xn--ib9b66e.de\n").text, u"\U00010000.de\n");
  EXPECT_EQ(EncodeList(u"\U00010000.de").text, u"xn--2n7c.de\n");
}

TEST(ListConverter, KeepGoingConvertsEveryOtherLine) {
  ListConverter converter({Direction::Decode, OnError::KeepGoing});
  std::u16string out;
  std::vector<LineError> errors;
  converter.feed(u"xn--9\nxn--caf-dma.fr\nxn--a!\nb\n", out, errors);
  converter.finish(out, errors);
  EXPECT_EQ(out, u"caf\u00E9.fr\nb\n");
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0].number, 1u);
  EXPECT_EQ(errors[1].number, 3u);
  EXPECT_FALSE(converter.stopped());
}

TEST(ListConverter, PiecesOfAnySizeGiveTheSameResult) {
  // Every cut, including one between the CR and the LF of a CR LF, must not change the lines.
  const std::u16string list = u"m\u00FCnchen.de\r\n\r\ncaf\u00E9.fr\rb\u00FCcher\n\r\nx\r";
  const std::u16string whole = EncodeList(list).text;
  ASSERT_EQ(whole, u"xn--mnchen-3ya.de\nxn--caf-dma.fr\nxn--bcher-kva\nx\n");
  for (std::size_t size = 1; size <= list.size(); ++size) {
    ListConverter converter({Direction::Encode, OnError::Stop});
    std::u16string out;
    std::vector<LineError> errors;
    for (std::size_t at = 0; at < list.size(); at += size) {
      converter.feed(std::u16string_view(list).substr(at, size), out, errors);
    }
    converter.finish(out, errors);
    EXPECT_EQ(out, whole) << "pieces of " << size;
    EXPECT_TRUE(errors.empty());
  }
}

// An empty piece between a CR and its LF (idnlist fed one when a read ended inside a
// character) once made the LF count as a line of its own, so every later line number was one
// too high.
TEST(ListConverter, EmptyPieceBetweenCrAndLfKeepsLineNumbers) {
  for (const auto& pieces :
       {std::vector<std::u16string>{u"a\r", u"", u"\nxn--a!\n"},
        std::vector<std::u16string>{u"a\r", u"", u"", u"\n", u"", u"xn--a!"}}) {
    ListConverter converter({Direction::Decode, OnError::KeepGoing});
    std::u16string out;
    std::vector<LineError> errors;
    for (const std::u16string& piece : pieces) converter.feed(piece, out, errors);
    converter.finish(out, errors);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].number, 2u);
  }
}

TEST(ListConverter, LineNumbersCountAcrossPieces) {
  ListConverter converter({Direction::Decode, OnError::Stop});
  std::u16string out;
  std::vector<LineError> errors;
  converter.feed(u"a\r", out, errors);
  converter.feed(u"\nb\n", out, errors);
  converter.feed(u"xn--", out, errors);
  converter.feed(u"a!", out, errors);
  converter.finish(out, errors);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].number, 3u);
  EXPECT_EQ(errors[0].text, u"xn--a!");
  EXPECT_TRUE(converter.stopped());
}

}  // namespace
}  // namespace idn
