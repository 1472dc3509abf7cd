#include "text/quoting.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/named_case.h"

namespace idn {
namespace {

using idn::test::PrintTo;

struct QuoteCase {
  const char* name;
  std::u16string text;
  std::size_t maxUnits;
  const char* shown;  // UTF-8
};
const QuoteCase QUOTES[] = {
    {"PlainAsItIs", u"bücher.de", 200, "b\xC3\xBC" "cher.de"},
    {"Empty", u"", 200, ""},
    // Code points, never \xHH: a message writes so a byte that is no character.
    {"ControlsAsCodePoints", u"a\tb\x1B[1m\x7F\x85", 200, "a\\u0009b\\u001B[1m\\u007F\\u0085"},
    {"Nul", std::u16string(u"a\0b", 3), 200, "a\\u0000b"},
    // Laid out as line breaks, they would let a line forge a second report.
    {"LineSeparator", u"a\u2028Line 2 could not be converted", 200,
     "a\\u2028Line 2 could not be converted"},
    {"ParagraphSeparator", u"a\u2029b", 200, "a\\u2029b"},
    {"BidiOverridesAndIsolates", u"\u202Aa\u202Eb\u2066c\u2069", 200,
     "\\u202Aa\\u202Eb\\u2066c\\u2069"},
    {"DirectionalMarks", u"a\u200Eb\u200Fc\u061Cd", 200, "a\\u200Eb\\u200Fc\\u061Cd"},
    {"NeighboursOfTheMarksStay", u"\u200D\u2010\u061B", 200,
     "\xE2\x80\x8D\xE2\x80\x90\xD8\x9B"},
    {"CutAtTheLimit", u"abcdef", 3, "abc..."},
    {"ExactlyTheLimitIsNotCut", u"abc", 3, "abc"},
    {"CutKeepsAPairWhole", u"ab\U0001F600c", 3, "ab..."},
    {"EscapeBeforeTheCut", u"\u2028abc", 2, "\\u2028a..."},
    {"LoneSurrogateReplaced", u"a\xD800z", 200, "a\xEF\xBF\xBDz"},
};
class QuoteForMessageCase : public testing::TestWithParam<QuoteCase> {};

TEST_P(QuoteForMessageCase, EscapesAndCuts) {
  EXPECT_EQ(QuoteForMessage(GetParam().text, GetParam().maxUnits), GetParam().shown);
}
INSTANTIATE_TEST_SUITE_P(Texts, QuoteForMessageCase, testing::ValuesIn(QUOTES),
                         testing::PrintToStringParamName());

// What the caller names as showing as nothing or a gap, beyond the plane of 16-bit units too.
TEST(QuoteForMessage, EscapesTheCharactersAskedFor) {
  EXPECT_EQ(QuoteForMessage(u"a\u200Bb c\U000E0041d\u2028", 200, U"\u200B \U000E0041"),
            "a\\u200Bb\\u0020c\\U000E0041d\\u2028");
}

// The form both a quoted line and a message in the system's encoding give a character they
// escape: four digits up to U+FFFF, eight beyond, in capitals, after what was there.
TEST(AppendCodePointEscape, FourDigitsInTheFirstPlaneAndEightBeyond) {
  std::string out = "x";
  for (const char32_t c : {U'\0', U'\u00FC', U'\uFFFF', U'\U00010000', U'\U0010FFFF'}) {
    AppendCodePointEscape(c, out);
  }
  EXPECT_EQ(out, "x\\u0000\\u00FC\\uFFFF\\U00010000\\U0010FFFF");
}

}  // namespace
}  // namespace idn
