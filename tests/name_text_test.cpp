#include "text/name_text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/chunk_conversion.h"
#include "text/utf8.h"

namespace idn {
namespace {

using testing::IsEmpty;

// The window counts a UTF-16 line with IsBlankLine, and the list core drops a UTF-8 line that
// TrimLine leaves empty: a character blank to one and not the other would make the status line's
// count and the conversion's disagree. Every character, alone, before a letter and after one.
TEST(BlankLines, WindowAndListCoreAgreeOnEveryCharacter) {
  std::vector<std::string> disagreeing;
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    if (c >= 0xD800 && c < 0xE000) continue;
    std::u16string wide;
    if (c < 0x10000) {
      wide.push_back(static_cast<char16_t>(c));
    } else {
      wide.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      wide.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    }
    std::string utf8;
    AppendUtf8FromUtf16(wide, utf8);
    const bool blank = IsBlankLine(wide);
    // A byte-order mark is dropped where a line opens, and kept where it ends one.
    if (blank != TrimLine(utf8).empty() || blank != (TrimLine(utf8 + "a") == "a") ||
        IsWhiteSpace(c) != (TrimLine("a" + utf8) == "a")) {
      disagreeing.push_back(CodePointName(c));
    }
  }
  EXPECT_THAT(disagreeing, IsEmpty());
}

TEST(BlankLines, ByteOrderMarksAmongSpacesAreBlank) {
  EXPECT_TRUE(IsBlankLine(u""));
  EXPECT_TRUE(IsBlankLine(u" \uFEFF\u3000\uFEFF\t"));
  EXPECT_FALSE(IsBlankLine(u" \u200B "));
  EXPECT_TRUE(TrimLine(" \xEF\xBB\xBF\xE3\x80\x80\xEF\xBB\xBF\t").empty());
}

// The UTF-8 test reads one whole character in its shortest form: the bytes of a space written
// too long, cut short, or the start of a longer character are no space.
TEST(WideSpace, OnlyAWholeShortestCharacterIsOne) {
  EXPECT_TRUE(IsWideSpace("\xC2\xA0"));
  EXPECT_TRUE(IsWideSpace("\xE3\x80\x80"));
  for (const std::string_view bytes :
       {"\xC0\xA0", "\xE0\x82\xA0", "\xE3\x80", "\xE3\x80\x40", "\xF0\x80\x80", "\xE2\x80\x8B"}) {
    EXPECT_FALSE(IsWideSpace(bytes)) << testing::PrintToString(std::string(bytes));
  }
}

// Four hex digits at least, in capitals, as many more as the code point needs; appended after
// what is there.
TEST(CodePointNames, FourDigitsAtLeastInCapitals) {
  EXPECT_EQ(CodePointName(0), "U+0000");
  EXPECT_EQ(CodePointName(0xABC), "U+0ABC");
  EXPECT_EQ(CodePointName(0xFFFF), "U+FFFF");
  EXPECT_EQ(CodePointName(0x1F600), "U+1F600");
  EXPECT_EQ(CodePointName(0x10FFFF), "U+10FFFF");
  EXPECT_EQ(CodePointName(0xFFFFFFFF), "U+FFFFFFFF");
  std::string listed = "holds ";
  AppendCodePointName(0x2615, listed);
  EXPECT_EQ(listed, "holds U+2615");
}

}  // namespace
}  // namespace idn
