#include "batch/names_in_text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codec/punycode.h"
#include "tests/named_case.h"

namespace idn {
namespace {

using idn::test::PrintTo;
using testing::HasSubstr;

NameConversion codecFor(Direction direction) {
  return [direction](std::u16string_view name, std::u16string& out) -> std::string {
    try {
      if (direction == Direction::Encode) {
        Punycode::EncodingDomain(name, out);
      } else {
        Punycode::DecodingDomain(name, out);
      }
    } catch (const PunycodeError& error) {
      return error.what();
    }
    return {};
  };
}

struct TextCase {
  const char* name;
  std::u16string input, output;
};

std::u16string convertLine(std::u16string_view line, Direction direction,
                           std::vector<NameError>& errors) {
  std::u16string out;
  ConvertNamesInLine(line, direction, codecFor(direction), out, errors);
  return out;
}

const TextCase ENCODE_TEXT[] = {
    {"HostsLine", u"0.0.0.0 пример.рф # ok", u"0.0.0.0 xn--e1afmkfd.xn--p1ai # ok"},
    {"AdblockRule", u"||bücher.example^$third-party", u"||xn--bcher-kva.example^$third-party"},
    {"UrlPathLeftAlone", u"https://пример.рф/путь.html",
     u"https://xn--e1afmkfd.xn--p1ai/путь.html"},
    {"AddressLocalPartLeftAlone", u"почта@пример.рф", u"почта@xn--e1afmkfd.xn--p1ai"},
    {"CsvField", u"\"café.fr\",42", u"\"xn--caf-dma.fr\",42"},
    {"DnsmasqAddress", u"address=/пример.рф/0.0.0.0", u"address=/xn--e1afmkfd.xn--p1ai/0.0.0.0"},
    {"UnboundZone", u"local-zone: \"пример.рф\" always_nxdomain",
     u"local-zone: \"xn--e1afmkfd.xn--p1ai\" always_nxdomain"},
    {"SingleWordLeftAlone", u"# комментарий: bücher", u"# комментарий: bücher"},
    {"AsciiNamesLeftAlone", u"127.0.0.1 localhost example.com", u"127.0.0.1 localhost example.com"},
    {"SentenceFullStopStays", u"See пример.рф.", u"See xn--e1afmkfd.xn--p1ai."},
    {"ZoneRootDotsStay", u"..пример.рф. IN A", u"..xn--e1afmkfd.xn--p1ai. IN A"},
    {"OnlyFullStops", u"... 。。", u"... 。。"},
    {"InnerEmptyLabelKept", u"пример..рф", u"xn--e1afmkfd..xn--p1ai"},
    {"IdeographicFullStops", u"例子。测试", u"xn--fsqu00a.xn--0zwm56d"},
    {"WideFullStopsAtEndsStay", u"．例子｡测试。", u"．xn--fsqu00a.xn--0zwm56d。"},
    // Only a label outside ASCII makes a name worth converting; its full stops alone do not.
    {"AsciiLabelsWithIdeographicStop", u"a。b", u"a。b"},
    {"Underscores", u"_dmarc._tcp.пример.рф", u"_dmarc._tcp.xn--e1afmkfd.xn--p1ai"},
    {"Emoji", u"😀.example", u"xn--e28h.example"},
    {"NonAsciiDigitsAndMarks", u"١٢٣.cafe\u0301.fr", u"xn--9hbcd.xn--cafe-yvc.fr"},
    {"UrlWithUserInfoAndPort", u"ftp://иван:пароль@пример.рф:8080/путь?q=bücher.de#bücher.de",
     u"ftp://иван:пароль@xn--e1afmkfd.xn--p1ai:8080/путь?q=bücher.de#bücher.de"},
    {"UrlUserInfoWithDots", u"https://иван.петров@пример.рф",
     u"https://иван.петров@xn--e1afmkfd.xn--p1ai"},
    {"UrlEndsAtSpaceOrQuote", u"<a href=\"http://bücher.de/x\">bücher.de</a>",
     u"<a href=\"http://xn--bcher-kva.de/x\">xn--bcher-kva.de</a>"},
    {"UrlIpv6HostLeftAlone", u"http://[::1]:80/bücher.de", u"http://[::1]:80/bücher.de"},
    {"NotASchemeBeforeSlashes", u"bücher.de://x", u"xn--bcher-kva.de://x"},
    {"DottedLocalPart", u"mailto:иван.петров+новости@пример.рф",
     u"mailto:иван.петров+новости@xn--e1afmkfd.xn--p1ai"},
    {"SlashEndsLocalPart", u"пример.рф/иван@bücher.de",
     u"xn--e1afmkfd.xn--p1ai/иван@xn--bcher-kva.de"},
    {"PunctuationAroundName", u"«пример.рф», (bücher.de)",
     u"«xn--e1afmkfd.xn--p1ai», (xn--bcher-kva.de)"},
    {"UnicodeSpacesSeparate", u"пример.рф\u00A0bücher.de\u3000café.fr",
     u"xn--e1afmkfd.xn--p1ai\u00A0xn--bcher-kva.de\u3000xn--caf-dma.fr"},
    // Format characters end a name: the joiner splits the emoji sequence.
    {"ZeroWidthJoinerEndsName", u"a\u200Dbücher.de", u"a\u200Dxn--bcher-kva.de"},
    {"LoneSurrogateEndsName", u"bücher.de\xD800x", u"xn--bcher-kva.de\xD800x"},
    {"LineBreaksKept", u"bücher.de\r\n", u"xn--bcher-kva.de\r\n"},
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
    {"HostsLine", u"0.0.0.0 xn--e1afmkfd.xn--p1ai # ok", u"0.0.0.0 пример.рф # ok"},
    {"SingleAceLabelAnyCase", u"zone XN--P1AI.", u"zone рф."},
    {"UnicodeLeftAlone", u"пример.рф example.com", u"пример.рф example.com"},
    {"UrlHost", u"https://user:xn--pw@xn--bcher-kva.de:443/xn--p1ai",
     u"https://user:xn--pw@bücher.de:443/xn--p1ai"},
    {"AddressLocalPartLeftAlone", u"xn--e1afmkfd@xn--p1ai", u"xn--e1afmkfd@рф"},
    {"MixedLabels", u"пример.xn--p1ai", u"пример.рф"},
    {"PrefixInsideALabelIsNotAce", u"a-xn--p1ai.de", u"a-xn--p1ai.de"},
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
  std::u16string out;
  const bool converted =
      ConvertNamesInLine(u"😀 xn--9.de xn--p1ai xn--99999999999", Direction::Decode,
                         codecFor(Direction::Decode), out, errors);
  EXPECT_FALSE(converted);
  EXPECT_EQ(out, u"😀 xn--9.de рф xn--99999999999");
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0].column, 3u);
  EXPECT_EQ(errors[0].name, u"xn--9.de");
  EXPECT_THAT(errors[0].message, HasSubstr("ends inside a number"));
  EXPECT_EQ(errors[1].column, 21u);
  EXPECT_EQ(errors[1].name, u"xn--99999999999");
  EXPECT_THAT(errors[1].message, HasSubstr("overflow"));
}

TEST(FindNamesInLine, LongLineOfAddressSignsIsLookedAtOnce) {
  // Each run would look ahead to the end for an "@" if the stretch were not remembered.
  std::u16string line;
  for (int j = 0; j < 100000; ++j) line += u"пример.рф+";
  std::size_t names = 0;
  FindNamesInLine(line, Direction::Encode, [&names](NameSpan) { ++names; });
  EXPECT_EQ(names, 100000u);
  line += u"@x";
  names = 0;
  FindNamesInLine(line, Direction::Encode, [&names](NameSpan) { ++names; });
  EXPECT_EQ(names, 0u);
}

}  // namespace
}  // namespace idn
