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

// "ib9b66e" decodes to the code points U+D800 and U+DC00: what an encoder that counted UTF-16
// units made of U+10000. Side by side they are that character again, so such old labels keep
// resolving; only their re-encoding differs, in the form every code-point encoder gives.
TEST(HostileDecode, SurrogateCodePointsSpellingAPairDecodeToThatCharacter) {
  EXPECT_EQ(DecodeList(u"xn--ib9b66e.de\n").text, u"\U00010000.de\n");
  EXPECT_EQ(EncodeList(u"\U00010000.de").text, u"xn--2n7c.de\n");
}

}  // namespace
}  // namespace idn
