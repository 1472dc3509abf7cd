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
    {"ControlsAsHex", u"a\tb\x1B[1m\x7F\x85", 200, "a\\x09b\\x1B[1m\\x7F\\x85"},
    {"Nul", std::u16string(u"a\0b", 3), 200, "a\\x00b"},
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

}  // namespace
}  // namespace idn
