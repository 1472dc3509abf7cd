#include "text/utf8.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/named_case.h"

namespace idn {
namespace {

using idn::test::PrintTo;

std::u16string toUtf16(std::string_view bytes) {
  std::u16string text;
  const DecodedBytes decoded = AppendUtf16FromUtf8(bytes, text, Utf8Input::Whole);
  EXPECT_FALSE(decoded.invalid);
  EXPECT_EQ(decoded.consumed, bytes.size());
  const DecodedBytes checked = CheckUtf8(bytes, Utf8Input::Whole);
  EXPECT_FALSE(checked.invalid);
  EXPECT_EQ(checked.consumed, bytes.size());
  return text;
}

std::string toUtf8(std::u16string_view text) {
  std::string bytes;
  EXPECT_TRUE(AppendUtf8FromUtf16(text, bytes));
  return bytes;
}

struct TextCase {
  const char* name;
  std::string utf8;
  std::u16string utf16;
};
const TextCase TEXTS[] = {
    {"Empty", "", u""},
    {"Ascii", "example.com", u"example.com"},
    {"Nul", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
    {"TwoBytes", "m\xC3\xBCnchen", u"münchen"},
    {"ThreeBytes", "\xE4\xBE\x8B\xE5\xAD\x90", u"例子"},
    {"FourBytes", "\xF0\x9F\x98\x80", u"\U0001F600"},
    {"Extremes", "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF\xF0\x90\x80\x80\xF4\x8F\xBF\xBF",
     u"\u007F\u0080\u07FF\u0800\uFFFF\U00010000\U0010FFFF"},
    {"AroundSurrogates", "\xED\x9F\xBF\xEE\x80\x80", u"\uD7FF\uE000"},
    // The ASCII fast path takes whole blocks; a multi-byte character just before, inside and
    // just after a block boundary must not be swallowed by it.
    {"LongAsciiThenUmlaut", "abcdefghijklmnop\xC3\xBCqrstuvwxyz0123456789",
     u"abcdefghijklmnopüqrstuvwxyz0123456789"},
    {"UmlautInsideBlock", "abcdefg\xC3\xBChijklmnopqrstuvwxyz", u"abcdefgühijklmnopqrstuvwxyz"},
    {"LongMixed", "xn--bcher-kva.example \xE2\x82\xAC\xF0\x9F\x98\x80 0123456789abcdef\xC3\xA9",
     u"xn--bcher-kva.example €😀 0123456789abcdefé"},
};
class Utf8Text : public testing::TestWithParam<TextCase> {};

TEST_P(Utf8Text, ConvertsBothWays) {
  EXPECT_EQ(toUtf16(GetParam().utf8), GetParam().utf16);
  EXPECT_EQ(toUtf8(GetParam().utf16), GetParam().utf8);
  EXPECT_EQ(FindLoneSurrogate(GetParam().utf16), std::u16string_view::npos);
}

TEST_P(Utf8Text, AppendsToWhatIsThere) {
  std::u16string text = u"keep";
  AppendUtf16FromUtf8(GetParam().utf8, text, Utf8Input::Whole);
  EXPECT_EQ(text, u"keep" + GetParam().utf16);
  std::string bytes = "keep";
  AppendUtf8FromUtf16(GetParam().utf16, bytes);
  EXPECT_EQ(bytes, "keep" + GetParam().utf8);
}

// A piece may end anywhere; what the first call leaves unconsumed goes in front of the second.
TEST_P(Utf8Text, SplitsAnywhere) {
  const std::string& bytes = GetParam().utf8;
  for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
    std::u16string text;
    const DecodedBytes first = AppendUtf16FromUtf8(bytes.substr(0, cut), text, Utf8Input::Partial);
    ASSERT_FALSE(first.invalid) << "cut " << cut;
    EXPECT_GE(first.consumed + 3, cut) << "holds back more than one character";
    const DecodedBytes second =
        AppendUtf16FromUtf8(bytes.substr(first.consumed), text, Utf8Input::Whole);
    ASSERT_FALSE(second.invalid) << "cut " << cut;
    EXPECT_EQ(text, GetParam().utf16) << "cut " << cut;
  }
}
INSTANTIATE_TEST_SUITE_P(Known, Utf8Text, testing::ValuesIn(TEXTS),
                         testing::PrintToStringParamName());

TEST(Utf8, EveryCodePointRoundTrips) {
  std::u16string all;
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    if (c < 0x10000) {
      all += static_cast<char16_t>(c);
    } else {
      all += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      all += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    }
  }
  const std::string bytes = toUtf8(all);
  EXPECT_EQ(bytes.size(), 0x80 * 1 + 0x780 * 2 + (0x10000 - 0x800 - 0x800) * 3 + 0x100000 * 4);
  EXPECT_EQ(toUtf16(bytes), all);
}

struct InvalidCase {
  const char* name;
  std::string bytes;
  std::size_t at;  // where the offending sequence starts
};
const InvalidCase INVALID[] = {
    {"StrayContinuation", "ab\x80", 2},
    {"ContinuationAfterComplete", "\xC3\xBC\xBC", 2},
    {"OverlongNul", "\xC0\x80", 0},
    {"OverlongTwoBytes", "x\xC1\xBF", 1},
    {"OverlongThreeBytes", "\xE0\x9F\xBF", 0},
    {"OverlongFourBytes", "\xF0\x8F\xBF\xBF", 0},
    {"HighSurrogate", "a\xED\xA0\x80", 1},
    {"LowSurrogate", "\xED\xBF\xBF", 0},
    {"AboveMaximum", "\xF4\x90\x80\x80", 0},
    {"LeadF5", "\xF5\x80\x80\x80", 0},
    {"LeadFF", "\xFF", 0},
    {"MissingContinuation", "\xC3z", 0},
    {"CutByAscii", "\xE2\x82z", 0},
    {"CutFourByAscii", "\xF0\x9F\x98z", 0},
    // Already wrong though short: held back as incomplete it would only fail one piece later.
    {"WrongPrefixAtEnd", "ok\xE0\x80", 2},
    {"AfterLongAscii", "0123456789abcdefghij\x80", 20},
};
class Utf8Invalid : public testing::TestWithParam<InvalidCase> {};

TEST_P(Utf8Invalid, StopsAtTheBadSequence) {
  for (const Utf8Input input : {Utf8Input::Partial, Utf8Input::Whole}) {
    const bool whole = input == Utf8Input::Whole;
    std::u16string text;
    const DecodedBytes decoded = AppendUtf16FromUtf8(GetParam().bytes, text, input);
    EXPECT_TRUE(decoded.invalid) << "whole " << whole;
    EXPECT_EQ(decoded.consumed, GetParam().at) << "whole " << whole;
    EXPECT_EQ(text, toUtf16(std::string_view(GetParam().bytes).substr(0, GetParam().at)));
    const DecodedBytes checked = CheckUtf8(GetParam().bytes, input);
    EXPECT_TRUE(checked.invalid) << "whole " << whole;
    EXPECT_EQ(checked.consumed, GetParam().at) << "whole " << whole;
  }
}
INSTANTIATE_TEST_SUITE_P(Classes, Utf8Invalid, testing::ValuesIn(INVALID),
                         testing::PrintToStringParamName());

const InvalidCase INCOMPLETE[] = {
    {"TwoOfTwo", "a\xC3", 1},
    {"OneOfThree", "ab\xE2", 2},
    {"TwoOfThree", "\xE2\x82", 0},
    {"ThreeOfFour", "\xF0\x9F\x98", 0},
    {"TwoOfFourAtMaximum", "z\xF4\x8F", 1},
};
class Utf8Incomplete : public testing::TestWithParam<InvalidCase> {};

TEST_P(Utf8Incomplete, WaitsUnlessFinal) {
  std::u16string text;
  const DecodedBytes waiting = AppendUtf16FromUtf8(GetParam().bytes, text, Utf8Input::Partial);
  EXPECT_FALSE(waiting.invalid);
  EXPECT_EQ(waiting.consumed, GetParam().at);

  text.clear();
  const DecodedBytes final = AppendUtf16FromUtf8(GetParam().bytes, text, Utf8Input::Whole);
  EXPECT_TRUE(final.invalid);
  EXPECT_EQ(final.consumed, GetParam().at);

  EXPECT_FALSE(CheckUtf8(GetParam().bytes, Utf8Input::Partial).invalid);
  EXPECT_TRUE(CheckUtf8(GetParam().bytes, Utf8Input::Whole).invalid);
}
INSTANTIATE_TEST_SUITE_P(Ends, Utf8Incomplete, testing::ValuesIn(INCOMPLETE),
                         testing::PrintToStringParamName());

struct LoneCase {
  const char* name;
  std::u16string text;
  std::string utf8;
  std::size_t lone;  // index of the first lone surrogate
};
const LoneCase LONE[] = {
    {"HighAtEnd", u"a\xD83D", "a\xEF\xBF\xBD", 1},
    {"HighBeforeAscii", u"\xD83Dz", "\xEF\xBF\xBDz", 0},
    {"TwoHighsThenLow", u"\xD83D\xD83D\xDE00", "\xEF\xBF\xBD\xF0\x9F\x98\x80", 0},
    {"PairThenLow", u"\xD83D\xDE00\xDE00", "\xF0\x9F\x98\x80\xEF\xBF\xBD", 2},
    {"LowAlone", u"\xDE00xyz", "\xEF\xBF\xBDxyz", 0},
};
class Utf8Lone : public testing::TestWithParam<LoneCase> {};

TEST_P(Utf8Lone, BecomesReplacementAndIsReported) {
  std::string bytes;
  EXPECT_FALSE(AppendUtf8FromUtf16(GetParam().text, bytes));
  EXPECT_EQ(bytes, GetParam().utf8);
  EXPECT_EQ(FindLoneSurrogate(GetParam().text), GetParam().lone);
}
INSTANTIATE_TEST_SUITE_P(Surrogates, Utf8Lone, testing::ValuesIn(LONE),
                         testing::PrintToStringParamName());

}  // namespace
}  // namespace idn
