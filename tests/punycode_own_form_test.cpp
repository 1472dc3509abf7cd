#include <gtest/gtest.h>

#include <string>

#include "codec/punycode.h"
#include "tests/named_case.h"
#include "tests/test_strings.h"

namespace idn {
namespace {

using idn::test::PrintTo;
using idn::test::utf8;

struct OwnFormCase {
  const char* name;
  std::u16string ace;
  bool ownForm;  // the name is what encoding its decoded form gives
};

const OwnFormCase OWN_FORMS[] = {
    {"AceLabel", u"xn--mnchen-3ya.de", true},
    {"Kana", u"xn--4dkp5a8a.jp", true},
    {"Ideographs", u"xn--fsqu00a.xn--0zwm56d", true},
    {"NoAceLabel", u"example.com", true},
    {"CapitalsOutsideAceLabels", u"Example.COM.xn--wgv71a", true},
    {"EmptyLabels", u"a..xn--mnchen-3ya.", true},
    // The encoder writes ACE labels in lower case.
    {"CapitalPrefix", u"XN--mnchen-3ya.de", false},
    {"CapitalDigit", u"xn--mnchen-3Ya.de", false},
    // The encoder writes '.' between labels, and leaves an ASCII label alone.
    {"WideSeparator", u"xn--mnchen-3ya\uFF0Ede", false},
    {"DecodesToAscii", u"xn--abc-.de", false},
    // A label that decodes to a full stop is two labels when encoded.
    {"DecodesToIdeographicFullStop", u"xn--ab-r13a", false},
    {"DecodesToFullStopAlone", u"xn--r6j.com", false},
    {"DecodesToFullwidthFullStop", u"xn--wgv71a119evl1h", false},
    // Longer than a label may be: told apart from its encoding by encoding.
    {"LongerThanALabel",
     u"xn--tdaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false},
    // Decoded to UTF-8, a high and a low surrogate side by side are the character they form,
    // whose own ACE label is another: xn--n88b7bt448j.
    {"DecodesToASurrogatePair", u"xn--n88b7bup47t.de", false},
    {"BeyondTheFirstPlane", u"xn--n88b7bt448j.de", true},
    {"NotAscii", u"m\u00FCnchen.xn--mnchen-3ya", false},
    {"CapitalThenNotAscii", u"M\u00FCnchen.xn--mnchen-3ya", false},
};

class DecodingOwnAsciiForm : public testing::TestWithParam<OwnFormCase> {};

TEST_P(DecodingOwnAsciiForm, SaysWhetherEncodingGivesTheNameBack) {
  const std::string ace = utf8(GetParam().ace);
  std::string out = "kept ";
  EXPECT_EQ(Punycode::DecodingOwnAsciiForm(ace, out), GetParam().ownForm);
  EXPECT_EQ(out, "kept " + Punycode::DecodingDomain(ace));
  if (GetParam().ownForm) {
    EXPECT_EQ(Punycode::EncodingDomain(out.substr(5)), ace);
  }
  EXPECT_EQ(Punycode::IsOwnAsciiForm(ace, out.substr(5)), GetParam().ownForm);
}

// An ACE label kept as it stands in the decoded form, as a name shown safely keeps one.
TEST(IsOwnAsciiForm, TakesAceLabelsKeptAsTheyStand) {
  EXPECT_TRUE(Punycode::IsOwnAsciiForm("xn--mnchen-3ya.xn--ab-r13a", "m\xC3\xBCnchen.xn--ab-r13a"));
  EXPECT_FALSE(Punycode::IsOwnAsciiForm("xn--mnchen-3ya.xn--ab-r13a",
                                        "m\xC3\xBCnchen.a\xE3\x80\x82"
                                        "b"));
}

INSTANTIATE_TEST_SUITE_P(Names, DecodingOwnAsciiForm, testing::ValuesIn(OWN_FORMS),
                         testing::PrintToStringParamName());

TEST(DecodingOwnAsciiForm, LeavesTheBufferAloneOnAFailure) {
  std::string out = "kept";
  EXPECT_THROW(Punycode::DecodingOwnAsciiForm("xn--mnchen-3ya.xn--a!b", out), PunycodeError);
  EXPECT_EQ(out, "kept");
}

}  // namespace
}  // namespace idn
