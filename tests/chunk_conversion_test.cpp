/*
 * Runs ConvertLines on small UTF-8 lists and checks the chunk it returns: the output, an event for
 * each failing line with its place in that output, and where bad bytes ended the work. One table
 * holds lists that convert in full, another lists with broken UTF-8, and separate tests set
 * stopping against keeping going. The first table also goes through the UTF-16 list functions, so
 * a row added there must hold for both.
 */
#include "core/chunk_conversion.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/list_converter.h"
#include "tests/named_case.h"
#include "tests/test_strings.h"
#include "tests/whole_list.h"
#include "text/utf8.h"

namespace idn {
namespace {

using idn::test::PrintTo;
using idn::test::utf8;
using testing::HasSubstr;

// Makes a new converter for each call, so no case depends on what an earlier one left behind.
ConvertedChunk convert(std::string_view text, Direction direction,
                       OnError onError = OnError::Stop) {
  const ListOptions options{direction, onError};
  return ConvertLines(text, options, *MakeNameConverter(options));
}

// The failing line of the chunk's event `j`.
const LineError& failure(const ConvertedChunk& chunk, std::size_t j) {
  // at() throws for a missing event and std::get for one that is not a LineError, so a wrong chunk
  // fails the test instead of reading past the end.
  return std::get<LineError>(chunk.events.at(j).what);
}

struct ChunkCase {
  const char* name;
  Direction direction;
  std::string input, output;
};

// Literals are split where a hex digit follows a \x escape, which would otherwise take it in: \xBC
// and the c of "cher" would read as one longer escape.
const ChunkCase CHUNKS[] = {
    {"Empty", Direction::Encode, "", ""},
    {"BreaksOfEachKind", Direction::Encode, "m\xC3\xBCnchen.de\r\ncaf\xC3\xA9.fr\rb\nx",
     "xn--mnchen-3ya.de\nxn--caf-dma.fr\nb\nx\n"},
    {"BlankLinesDropped", Direction::Encode, "\n\r\n \t\na\n\n", "a\n"},
    {"UnicodeWhiteSpaceTrimmed", Direction::Encode,
     "\xE3\x80\x80\xC2\xA0\xE2\x80\x83m\xC3\xBCnchen.de\xE2\x81\x9F\xE2\x80\xAF\xC2\x85\xE2\x80\xA8"
     "\xE2\x80\xA9\xE1\x9A\x80\x0B\x0C",
     "xn--mnchen-3ya.de\n"},
    {"ZeroWidthSpaceKept", Direction::Encode,
     "\xE2\x80\x8B"
     "a",
     "xn--a-pgn\n"},
    {"ByteOrderMarkOpeningALineDropped", Direction::Encode,
     "a\n\xEF\xBB\xBF"
     "b.com\n",
     "a\nb.com\n"},
    {"AsciiNameCopied", Direction::Encode, "Example.COM..\n", "Example.COM..\n"},
    {"OnlyNonAsciiLabelsEncoded", Direction::Encode,
     "www.b\xC3\xBC"
     "cher.example\n",
     "www.xn--bcher-kva.example\n"},
    {"EveryDotSeparates", Direction::Encode,
     "b\xC3\xBC"
     "cher\xE3\x80\x82"
     "a\xEF\xBC\x8E"
     "b\xEF\xBD\xA1"
     "c\n",
     "xn--bcher-kva.a.b.c\n"},
    {"EmptyLabelsKept", Direction::Encode,
     ".b\xC3\xBC"
     "cher..\n",
     ".xn--bcher-kva..\n"},
    {"AceLabelsDecoded", Direction::Decode, "www.XN--bcher-kva.example\n",
     "www.b\xC3\xBC"
     "cher.example\n"},
    {"PrefixAloneCopied", Direction::Decode, "xn--.de\n", "xn--.de\n"},
    {"NonAsciiLabelCopied", Direction::Decode,
     "b\xC3\xBC"
     "cher\xE3\x80\x82xn--caf-dma\n",
     "b\xC3\xBC"
     "cher.caf\xC3\xA9\n"},
};

class ConvertLinesCase : public testing::TestWithParam<ChunkCase> {};

TEST_P(ConvertLinesCase, Converts) {
  const ConvertedChunk chunk = convert(GetParam().input, GetParam().direction);
  EXPECT_EQ(chunk.output, GetParam().output);
  EXPECT_TRUE(chunk.events.empty());
}

// The window converts UTF-16 text; both must give the same names.
TEST_P(ConvertLinesCase, AgreesWithTheUtf16ListCore) {
  std::u16string text;
  AppendUtf16FromUtf8(GetParam().input, text, Utf8Input::Whole);
  const ListResult list =
      GetParam().direction == Direction::Encode ? EncodeList(text) : DecodeList(text);
  EXPECT_EQ(utf8(list.text), GetParam().output);
}

// Runs both tests of the fixture on each row. A row's printed form becomes part of its test's
// name, so it must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Lines, ConvertLinesCase, testing::ValuesIn(CHUNKS),
                         testing::PrintToStringParamName());

TEST(ConvertLines, FailingLineStopsAndSaysWhereItsMessageStands) {
  const ConvertedChunk chunk = convert("a\n\n xn--a!b \nxn--caf-dma\n", Direction::Decode);
  EXPECT_EQ(chunk.output, "a\n");
  EXPECT_TRUE(chunk.stopped);
  ASSERT_EQ(chunk.events.size(), 1u);
  EXPECT_EQ(failure(chunk, 0).number, 3u);
  EXPECT_EQ(failure(chunk, 0).text, u" xn--a!b ");
  EXPECT_EQ(failure(chunk, 0).message, "invalid digit character '!'");
  EXPECT_EQ(chunk.events[0].outputAt, 2u);
}

TEST(ConvertLines, KeepGoingPlacesEveryMessageAmongTheNames) {
  const ConvertedChunk chunk =
      convert("xn--9\nxn--caf-dma\nxn--a!\nb", Direction::Decode, OnError::KeepGoing);
  EXPECT_EQ(chunk.output, "caf\xC3\xA9\nb\n");
  EXPECT_FALSE(chunk.stopped);
  EXPECT_EQ(chunk.counts.lines, 4u);
  ASSERT_EQ(chunk.events.size(), 2u);
  EXPECT_EQ(failure(chunk, 0).number, 1u);
  EXPECT_EQ(chunk.events[0].outputAt, 0u);
  EXPECT_EQ(failure(chunk, 1).number, 3u);
  EXPECT_EQ(chunk.events[1].outputAt, 6u);
}

TEST(ConvertLines, LoneSurrogateResultFailsTheName) {
  const ConvertedChunk chunk = convert("a.de\nxn--ib9b.de\n", Direction::Decode);
  EXPECT_EQ(chunk.output, "a.de\n");
  ASSERT_EQ(chunk.events.size(), 1u);
  EXPECT_THAT(failure(chunk, 0).message, HasSubstr("lone surrogate U+D800"));
}

struct BadBytesCase {
  const char* name;
  Direction direction;
  std::string input, output;
  // Offset in the whole input, not in the line: in InALabelDecodingCopies the first line's 12
  // bytes and the 3 of "ab." give 15.
  std::size_t at;
  // True only where the input ends inside a sequence that more bytes could complete; in
  // CutOffByALineBreak the line feed rules that out.
  bool cutOff;
};

const BadBytesCase BAD_BYTES[] = {
    {"InAnEncodedLabel", Direction::Encode,
     "a\nb\xFF"
     "c.de\n",
     "a\n", 3, false},
    {"OverlongInAnEncodedLabel", Direction::Encode, "\xC0\xAF.de", "", 0, false},
    {"EncodedSurrogate", Direction::Encode, "x.\xED\xA0\x80", "", 2, false},
    {"AfterTrimmedSpace", Direction::Encode, " \xC2\xA0\xFF", "", 3, false},
    // Shaped like the lead of a space but for its last byte: once trimmed as one.
    {"AlmostASpace", Direction::Encode, "a\n\xE2\x80\x1D", "a\n", 2, false},
    {"InALabelDecodingCopies", Direction::Decode, "xn--caf-dma\nab.\xC0\xAF\n", "caf\xC3\xA9\n", 15,
     false},
    {"InAnAceLabel", Direction::Decode, "xn--a\xFF\n", "", 5, false},
    {"CutOffByALineBreak", Direction::Encode, "b\xC3\nc", "", 1, false},
    {"CutOffByTheEnd", Direction::Decode, "ok\nb\xC3", "ok\n", 4, true},
};

class ConvertLinesBadBytes : public testing::TestWithParam<BadBytesCase> {};

// The text is not checked before it is converted: the line that fails is looked at again.
TEST_P(ConvertLinesBadBytes, EndTheChunkAtTheirLine) {
  const ConvertedChunk chunk = convert(GetParam().input, GetParam().direction);
  EXPECT_EQ(chunk.output, GetParam().output);
  EXPECT_TRUE(chunk.events.empty());
  ASSERT_TRUE(chunk.badBytes.has_value());
  EXPECT_EQ(chunk.badBytes->at, GetParam().at);
  EXPECT_EQ(chunk.badBytes->cutOff, GetParam().cutOff);
}

INSTANTIATE_TEST_SUITE_P(Lines, ConvertLinesBadBytes, testing::ValuesIn(BAD_BYTES),
                         testing::PrintToStringParamName());

TEST(ConvertLines, BadBytesAfterAStoppingLineAreNeverLookedAt) {
  const ConvertedChunk stopped = convert("xn--9\n\xFF\n", Direction::Decode);
  EXPECT_EQ(stopped.events.size(), 1u);
  EXPECT_FALSE(stopped.badBytes.has_value());

  // Going on past the failing line reaches the bad byte at 6, after the 5 bytes of "xn--9" and its
  // line feed.
  const ConvertedChunk kept = convert("xn--9\n\xFF\n", Direction::Decode, OnError::KeepGoing);
  EXPECT_EQ(kept.events.size(), 1u);
  ASSERT_TRUE(kept.badBytes.has_value());
  EXPECT_EQ(kept.badBytes->at, 6u);
}

}  // namespace
}  // namespace idn
