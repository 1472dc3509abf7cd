#include "batch/names_in_text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "batch/utf8.h"
#include "codec/punycode.h"
#include "tests/named_case.h"

namespace idn {
namespace {

using idn::test::PrintTo;
using testing::HasSubstr;

NameConversion codecFor(Direction direction) {
  return [direction](std::string_view name, std::string& out, std::string& reason) {
    std::u16string wide;
    AppendUtf16FromUtf8(name, wide, Utf8Input::Whole);
    try {
      const std::u16string converted = direction == Direction::Encode
                                           ? Punycode::EncodingDomain(wide)
                                           : Punycode::DecodingDomain(wide);
      AppendUtf8FromUtf16(converted, out);
      return true;
    } catch (const PunycodeError& error) {
      reason = error.what();
      return false;
    }
  };
}

struct TextCase {
  const char* name;
  std::string input, output;
};

std::string convertLine(std::string_view line, Direction direction,
                        std::vector<NameError>& errors) {
  std::string out;
  ConvertNamesInLine(line, direction, codecFor(direction), out, errors);
  return out;
}

const TextCase ENCODE_TEXT[] = {
    {"HostsLine", "0.0.0.0 пример.рф # ok", "0.0.0.0 xn--e1afmkfd.xn--p1ai # ok"},
    {"AdblockRule", "||bücher.example^$third-party", "||xn--bcher-kva.example^$third-party"},
    {"UrlPathLeftAlone", "https://пример.рф/путь.html", "https://xn--e1afmkfd.xn--p1ai/путь.html"},
    {"AddressLocalPartLeftAlone", "почта@пример.рф", "почта@xn--e1afmkfd.xn--p1ai"},
    {"CsvField", "\"café.fr\",42", "\"xn--caf-dma.fr\",42"},
    {"DnsmasqAddress", "address=/пример.рф/0.0.0.0", "address=/xn--e1afmkfd.xn--p1ai/0.0.0.0"},
    {"UnboundZone", "local-zone: \"пример.рф\" always_nxdomain",
     "local-zone: \"xn--e1afmkfd.xn--p1ai\" always_nxdomain"},
    {"SingleWordLeftAlone", "# комментарий: bücher", "# комментарий: bücher"},
    {"AsciiNamesLeftAlone", "127.0.0.1 localhost example.com", "127.0.0.1 localhost example.com"},
    {"SentenceFullStopStays", "See пример.рф.", "See xn--e1afmkfd.xn--p1ai."},
    {"ZoneRootDotsStay", "..пример.рф. IN A", "..xn--e1afmkfd.xn--p1ai. IN A"},
    {"OnlyFullStops", "... 。。", "... 。。"},
    {"InnerEmptyLabelKept", "пример..рф", "xn--e1afmkfd..xn--p1ai"},
    {"IdeographicFullStops", "例子。测试", "xn--fsqu00a.xn--0zwm56d"},
    {"WideFullStopsAtEndsStay", "．例子｡测试。", "．xn--fsqu00a.xn--0zwm56d。"},
    // Only a label outside ASCII makes a name worth converting; its full stops alone do not.
    {"AsciiLabelsWithIdeographicStop", "a。b", "a。b"},
    {"Underscores", "_dmarc._tcp.пример.рф", "_dmarc._tcp.xn--e1afmkfd.xn--p1ai"},
    {"Emoji", "😀.example", "xn--e28h.example"},
    {"NonAsciiDigitsAndMarks", "١٢٣.cafe\u0301.fr", "xn--9hbcd.xn--cafe-yvc.fr"},
    {"UrlWithUserInfoAndPort", "ftp://иван:пароль@пример.рф:8080/путь?q=bücher.de#bücher.de",
     "ftp://иван:пароль@xn--e1afmkfd.xn--p1ai:8080/путь?q=bücher.de#bücher.de"},
    {"UrlUserInfoWithDots", "https://иван.петров@пример.рф",
     "https://иван.петров@xn--e1afmkfd.xn--p1ai"},
    {"UrlEndsAtSpaceOrQuote", "<a href=\"http://bücher.de/x\">bücher.de</a>",
     "<a href=\"http://xn--bcher-kva.de/x\">xn--bcher-kva.de</a>"},
    {"UrlIpv6HostLeftAlone", "http://[::1]:80/bücher.de", "http://[::1]:80/bücher.de"},
    {"NotASchemeBeforeSlashes", "bücher.de://x", "xn--bcher-kva.de://x"},
    {"DottedLocalPart", "mailto:иван.петров+новости@пример.рф",
     "mailto:иван.петров+новости@xn--e1afmkfd.xn--p1ai"},
    {"SlashEndsLocalPart", "пример.рф/иван@bücher.de",
     "xn--e1afmkfd.xn--p1ai/иван@xn--bcher-kva.de"},
    {"PunctuationAroundName", "«пример.рф», (bücher.de)",
     "«xn--e1afmkfd.xn--p1ai», (xn--bcher-kva.de)"},
    {"UnicodeSpacesSeparate", "пример.рф\u00A0bücher.de\u3000café.fr",
     "xn--e1afmkfd.xn--p1ai\u00A0xn--bcher-kva.de\u3000xn--caf-dma.fr"},
    // Format characters end a name: the joiner splits the emoji sequence.
    {"ZeroWidthJoinerEndsName", "a\u200Dbücher.de", "a\u200Dxn--bcher-kva.de"},
    {"BytesNotUtf8EndName", "bücher.de\xFFx", "xn--bcher-kva.de\xFFx"},
    {"LineBreaksKept", "bücher.de\r\n", "xn--bcher-kva.de\r\n"},
};

class EncodeText : public testing::TestWithParam<TextCase> {};

TEST_P(EncodeText, ConvertsOnlyTheNames) {
  std::vector<NameError> errors;
  EXPECT_EQ(convertLine(GetParam().input, Direction::Encode, errors), GetParam().output);
  EXPECT_TRUE(errors.empty());
}

INSTANTIATE_TEST_SUITE_P(Lines, EncodeText, testing::ValuesIn(ENCODE_TEXT),
                         testing::PrintToStringParamName());

const TextCase DECODE_TEXT[] = {
    {"HostsLine", "0.0.0.0 xn--e1afmkfd.xn--p1ai # ok", "0.0.0.0 пример.рф # ok"},
    {"SingleAceLabelAnyCase", "zone XN--P1AI.", "zone рф."},
    {"UnicodeLeftAlone", "пример.рф example.com", "пример.рф example.com"},
    {"UrlHost", "https://user:xn--pw@xn--bcher-kva.de:443/xn--p1ai",
     "https://user:xn--pw@bücher.de:443/xn--p1ai"},
    {"AddressLocalPartLeftAlone", "xn--e1afmkfd@xn--p1ai", "xn--e1afmkfd@рф"},
    {"MixedLabels", "пример.xn--p1ai", "пример.рф"},
    {"PrefixInsideALabelIsNotAce", "a-xn--p1ai.de", "a-xn--p1ai.de"},
};

class DecodeText : public testing::TestWithParam<TextCase> {};

TEST_P(DecodeText, ConvertsOnlyTheNames) {
  std::vector<NameError> errors;
  EXPECT_EQ(convertLine(GetParam().input, Direction::Decode, errors), GetParam().output);
  EXPECT_TRUE(errors.empty());
}

INSTANTIATE_TEST_SUITE_P(Lines, DecodeText, testing::ValuesIn(DECODE_TEXT),
                         testing::PrintToStringParamName());

TEST(ConvertNamesInLine, FailingNameStaysAsItWasAndSaysWhere) {
  // The emoji takes two UTF-16 units but is one character of the column.
  std::vector<NameError> errors;
  std::string out;
  const bool converted =
      ConvertNamesInLine("😀 xn--9.de xn--p1ai xn--99999999999", Direction::Decode,
                         codecFor(Direction::Decode), out, errors);
  EXPECT_FALSE(converted);
  EXPECT_EQ(out, "😀 xn--9.de рф xn--99999999999");
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0].column, 3u);
  EXPECT_EQ(errors[0].name, "xn--9.de");
  EXPECT_THAT(errors[0].message, HasSubstr("ends inside a number"));
  EXPECT_EQ(errors[1].column, 21u);
  EXPECT_EQ(errors[1].name, "xn--99999999999");
  EXPECT_THAT(errors[1].message, HasSubstr("overflow"));
}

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
  EXPECT_EQ(namesIn(line), 100000u);
  line += "@x";
  EXPECT_EQ(namesIn(line), 0u);
}

}  // namespace
}  // namespace idn
