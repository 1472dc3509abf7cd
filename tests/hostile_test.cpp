// Inputs the fuzzers found, or that a hostile list would hold, kept as ordinary tests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "batch/list_conversion.h"

namespace idn {
namespace {

// Feeds `pieces` one after another, then finishes; returns the failing lines' numbers.
std::vector<std::size_t> failingLines(Direction direction,
                                      const std::vector<std::u16string>& pieces) {
  ListConverter converter(direction, true);
  std::u16string out;
  std::vector<LineError> errors;
  for (const std::u16string& piece : pieces) converter.feed(piece, out, errors);
  converter.finish(out, errors);
  std::vector<std::size_t> numbers;
  for (const LineError& error : errors) numbers.push_back(error.number);
  return numbers;
}

// An empty piece between a CR and its LF (idnlist feeds one when a read ends inside a
// character) once made the LF count as a line of its own, so every later line number was one
// too high.
TEST(HostileListPieces, EmptyPieceBetweenCrAndLfKeepsLineNumbers) {
  EXPECT_EQ(failingLines(Direction::Decode, {u"a\r", u"", u"\nxn--a!\n"}),
            std::vector<std::size_t>{2});
  EXPECT_EQ(failingLines(Direction::Decode, {u"a\r", u"", u"", u"\n", u"", u"xn--a!"}),
            std::vector<std::size_t>{2});
}

// "ib9b66e" decodes to the code points U+D800 and U+DC00, which are no characters; side by side
// in UTF-16 they read as U+10000, so the list came out as the text of "xn--2n7c" and encoding
// it back gave another name. Not text, so an error like a lone surrogate.
TEST(HostileDecode, SurrogateCodePointsSpellingAPairAreNotText) {
  const ListResult result = DecodeList(u"xn--ib9b66e.de\n");
  EXPECT_EQ(result.text, u"");
  ASSERT_TRUE(result.error.has_value());
  EXPECT_EQ(result.error->number, 1u);
  EXPECT_EQ(DecodeList(u"xn--2n7c.de").text, u"\U00010000.de\n");
}

}  // namespace
}  // namespace idn
