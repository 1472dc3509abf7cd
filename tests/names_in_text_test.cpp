/*
 * Tests the conversion of names standing in running text, from the finder that picks them out,
 * through one line and a chunk of lines, to the converter that is fed UTF-16 in pieces. What is
 * not a name has to come out unchanged, line breaks included. The tests also fix how trouble is
 * told: a failing name gives an error with its column, bytes that are not UTF-8 are reported apart
 * from such errors, and a lone surrogate fails its whole line.
 */
#include "core/names_in_text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/list_converter.h"
#include "tests/named_case.h"
#include "tests/text_cases.h"

namespace idn {
namespace {

using idn::test::DECODE_TEXT;
using idn::test::ENCODE_TEXT;
using idn::test::PrintTo;
using idn::test::TextCase;
using testing::HasSubstr;

// The failing name of the chunk's event `j`.
const LineError& failure(const ConvertedChunk& chunk, std::size_t j) {
  // Both steps are checked: at() throws when there are too few events, and std::get throws when
  // the event is not a LineError, so a wrong chunk fails the test instead of being misread.
  return std::get<LineError>(chunk.events.at(j).what);
}

// Converts one line with a converter of its own, which lives until the call returns. The
// LineConversion result is dropped; tests that need its flags call ConvertNamesInLine themselves.
std::string convertLine(std::string_view line, Direction direction,
                        std::vector<NameError>& errors) {
  std::string out;
  ConvertNamesInLine(line, direction, *MakeNameConverter(ListOptions{direction}), out, errors);
  return out;
}

// Compares the whole line, so a change to the text around the names fails as much as a wrong name.
void expectOnlyTheNamesConverted(Direction direction, const TextCase& text) {
  std::vector<NameError> errors;
  EXPECT_EQ(convertLine(text.input, direction, errors), text.output);
  EXPECT_TRUE(errors.empty());
}

// The rows come from tests/text_cases.h; a fixture for each direction keeps the two tables apart
// in the test names.
class EncodeText : public testing::TestWithParam<TextCase> {};
TEST_P(EncodeText, ConvertsOnlyTheNames) {
  expectOnlyTheNamesConverted(Direction::Encode, GetParam());
}
INSTANTIATE_TEST_SUITE_P(Lines, EncodeText, testing::ValuesIn(ENCODE_TEXT),
                         testing::PrintToStringParamName());

class DecodeText : public testing::TestWithParam<TextCase> {};
TEST_P(DecodeText, ConvertsOnlyTheNames) {
  expectOnlyTheNamesConverted(Direction::Decode, GetParam());
}
INSTANTIATE_TEST_SUITE_P(Lines, DecodeText, testing::ValuesIn(DECODE_TEXT),
                         testing::PrintToStringParamName());

// 0xFF never occurs in UTF-8, and 0xC3 opens a two-byte character whose second byte is missing
// here. Each stands right after a name, which must end there and still be converted.
TEST(ConvertNamesInLine, BytesThatAreNotUtf8EndANameAndAreFound) {
  for (const Direction direction : {Direction::Encode, Direction::Decode}) {
    std::vector<NameError> errors;
    std::string out;
    const LineConversion conversion = ConvertNamesInLine(
        "bücher.de\xFFx xn--p1ai\xC3", direction, *MakeNameConverter({direction}), out, errors);
    // Each direction changes one of the two names and leaves the other, already in the wanted
    // form, as it is. The stray bytes are copied.
    EXPECT_EQ(out, direction == Direction::Encode ? "xn--bcher-kva.de\xFFx xn--p1ai\xC3"
                                                  : "bücher.de\xFFx рф\xC3");
    // Bad bytes show in this flag and not among the errors, so a caller that looks at the errors
    // alone would miss them.
    EXPECT_FALSE(conversion.utf8);
    EXPECT_TRUE(errors.empty());
  }
}

TEST(ConvertNamesInLine, FailingNameStaysAsItWasAndSaysWhere) {
  // The emoji takes four bytes but is one character of the column.
  std::vector<NameError> errors;
  std::string out;
  // In characters the emoji is column 1, "xn--9.de" starts at 3, "xn--p1ai" at 12 and the last
  // name at 21.
  const LineConversion conversion =
      ConvertNamesInLine("😀 xn--9.de xn--p1ai xn--99999999999", Direction::Decode,
                         *MakeNameConverter(ListOptions{Direction::Decode}), out, errors);
  // False although "xn--p1ai" was converted: a name that failed on the line is enough.
  EXPECT_FALSE(conversion.converted);
  EXPECT_TRUE(conversion.utf8);
  EXPECT_EQ(out, "😀 xn--9.de рф xn--99999999999");
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0].column, 3u);
  EXPECT_EQ(errors[0].name, "xn--9.de");
  // "9" is the Punycode digit 35, which says that more digits follow, but the label ends there.
  EXPECT_THAT(errors[0].message, HasSubstr("ends inside a number"));
  // Counted in the line as it came: in the output, where "рф" is six characters shorter, the name
  // starts at 15.
  EXPECT_EQ(errors[1].column, 21u);
  EXPECT_EQ(errors[1].name, "xn--99999999999");
  EXPECT_THAT(errors[1].message, HasSubstr("overflow"));
}

// The converter and the line reader get the same options, so they agree on the direction.
ConvertedChunk convertText(std::string_view text, Direction direction, OnError onError) {
  const ListOptions options{direction, onError, LineHolds::Text};
  return ConvertLines(text, options, *MakeNameConverter(options));
}

TEST(TextLines, KeepEveryLineBreakAndBlankLine) {
  const ConvertedChunk chunk = convertText("a bücher.de\r\n\r\n\rcafé.fr\n\n  # x\ncafé.fr",
                                           Direction::Encode, OnError::Stop);
  EXPECT_EQ(chunk.output, "a xn--bcher-kva.de\r\n\r\n\rxn--caf-dma.fr\n\n  # x\nxn--caf-dma.fr");
  EXPECT_TRUE(chunk.events.empty());
  // CR LF, a lone CR and a lone LF each end one line, blank lines count, and so does the last
  // line, which has no break.
  EXPECT_EQ(chunk.counts.lines, 7u);
}

TEST(TextLines, FailingNameStopsBeforeItsLine) {
  const ConvertedChunk chunk = convertText("xn--p1ai\r\n\r\nok xn--p1ai xn--9.de\r\nxn--p1ai\n",
                                           Direction::Decode, OnError::Stop);
  EXPECT_EQ(chunk.output, "рф\r\n\r\n");
  EXPECT_TRUE(chunk.stopped);
  ASSERT_EQ(chunk.events.size(), 1u);
  EXPECT_EQ(failure(chunk, 0).number, 3u);
  // "ok " takes columns 1 to 3, "xn--p1ai" 4 to 11 and a space 12.
  EXPECT_EQ(failure(chunk, 0).column, 13u);
  EXPECT_EQ(failure(chunk, 0).text, u"xn--9.de");
  // The failure stands after the last byte written.
  EXPECT_EQ(chunk.events[0].outputAt, chunk.output.size());
}

TEST(TextLines, KeepGoingWritesFailingNamesAsTheyWere) {
  const ConvertedChunk chunk = convertText("xn--9 xn--p1ai xn--99999999999\nxn--p1ai\n",
                                           Direction::Decode, OnError::KeepGoing);
  EXPECT_EQ(chunk.output, "xn--9 рф xn--99999999999\nрф\n");
  EXPECT_FALSE(chunk.stopped);
  // Two failing names on one line give two events, in the order of their columns.
  ASSERT_EQ(chunk.events.size(), 2u);
  EXPECT_EQ(failure(chunk, 0).column, 1u);
  EXPECT_EQ(failure(chunk, 1).column, 16u);
  // Both messages stand before the line they are about.
  EXPECT_EQ(chunk.events[0].outputAt, 0u);
  EXPECT_EQ(chunk.events[1].outputAt, 0u);
}

// A chunk must not copy such bytes: the line ends the chunk, with nothing of it written.
TEST(TextLines, BytesThatAreNotUtf8EndTheChunkAtTheirLine) {
  const ConvertedChunk chunk =
      convertText("bücher.de\nxn--9 \xFF\nx\n", Direction::Decode, OnError::Stop);
  EXPECT_EQ(chunk.output, "bücher.de\n");
  ASSERT_TRUE(chunk.badBytes.has_value());
  // A byte offset into the chunk: 11 for the first line, whose "ü" takes two bytes, and 6 for
  // "xn--9 ".
  EXPECT_EQ(chunk.badBytes->at, 17u);
  // "xn--9" would fail as a name, but its line is given up before any failure is reported.
  EXPECT_TRUE(chunk.events.empty());
  EXPECT_FALSE(chunk.stopped);
}

// The window's converter takes UTF-16 in pieces: a CR LF may be cut between two of them.
TEST(TextLines, WindowConverterKeepsBreaksAcrossPieces) {
  const std::u16string text = u"a bücher.de\r\n\r\n\rcafé.fr\n\n  # x\ncafé.fr";
  // Size 1 cuts every CR LF, and size 12 ends the first piece right after the first CR.
  for (std::size_t size = 1; size <= text.size(); ++size) {
    ListConverter converter({Direction::Encode, OnError::Stop, LineHolds::Text});
    std::u16string out;
    std::vector<LineError> errors;
    for (std::size_t at = 0; at < text.size(); at += size) {
      converter.feed(std::u16string_view(text).substr(at, size), out, errors);
    }
    // The last line has no break, so its end is known only here.
    converter.finish(out, errors);
    EXPECT_EQ(out, u"a xn--bcher-kva.de\r\n\r\n\rxn--caf-dma.fr\n\n  # x\nxn--caf-dma.fr")
        << "pieces of " << size;
    // A cut CR LF taken for two breaks would raise this count.
    EXPECT_EQ(converter.lines(), 7u);
  }
}

TEST(TextLines, WindowLineWithLoneSurrogateFailsWhole) {
  ListConverter converter({Direction::Encode, OnError::KeepGoing, LineHolds::Text});
  std::u16string out;
  std::vector<LineError> errors;
  // The space after \xD800 also ends the escape, which takes every hex digit that follows it.
  converter.feed(u"bücher.de\nbücher.de \xD800 x\n", out, errors);
  converter.finish(out, errors);
  // The second "bücher.de" could be converted but stays: the line fails whole, not name by name.
  EXPECT_EQ(out, u"xn--bcher-kva.de\nbücher.de \xD800 x\n");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].number, 2u);
  EXPECT_EQ(errors[0].column, 11u);
  EXPECT_THAT(errors[0].message, HasSubstr("lone surrogate U+D800"));
}

// Counts the names the finder gives until next() returns false.
std::size_t namesIn(std::string_view line) {
  NameFinder finder(line, Direction::Encode);
  NameSpan span{};
  std::size_t names = 0;
  while (finder.next(span)) ++names;
  return names;
}

TEST(NameFinder, LongLineOfAddressSignsIsLookedAtOnce) {
  // Each run would look ahead to the end for an "@" if the stretch were not remembered.
  std::string line;
  for (int j = 0; j < 100000; ++j) line += "пример.рф+";
  // With no "@" on the line, each run between the "+" signs is a name of its own.
  EXPECT_EQ(namesIn(line), 100000u);
  line += "@x";
  // The "@" turns the whole stretch before it into the local part of one address, where nothing is
  // a name to convert.
  EXPECT_EQ(namesIn(line), 0u);
}

}  // namespace
}  // namespace idn
