#include "idna/uts46.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "tests/named_case.h"
#include "tests/test_strings.h"
#include "tests/uts46_whole_name.h"
#include "text/utf8.h"

namespace idn {
namespace {

using idn::test::PrintTo;
using idn::test::utf8;
using testing::HasSubstr;

enum class Way { ToAscii, ToUnicode };

// Uts46 with its shortcuts, or ICU on the whole name.
enum class By { Uts46, Icu };

std::u16string convert(Way way, std::u16string_view name, By by = By::Uts46) {
  std::u16string out;
  if (by == By::Icu) {
    way == Way::ToAscii ? test::IcuToAscii(name, out) : test::IcuToUnicode(name, out);
  } else if (way == Way::ToAscii) {
    Uts46::ToAscii(name, out);
  } else {
    Uts46::ToUnicode(name, out);
  }
  return out;
}

// The UTF-8 form, as the list core calls it.
std::string convertUtf8(Way way, std::u16string_view name) {
  std::string out;
  if (way == Way::ToAscii) {
    Uts46::ToAscii(utf8(name), out);
  } else {
    Uts46::ToUnicode(utf8(name), out);
  }
  return out;
}

// The failure's message, or "" if the name converts; the same from the UTF-8 form.
std::string failure(Way way, std::u16string_view name) {
  std::string message, messageUtf8;
  try {
    convert(way, name);
  } catch (const Uts46Error& error) {
    message = error.what();
  }
  try {
    convertUtf8(way, name);
  } catch (const Uts46Error& error) {
    messageUtf8 = error.what();
  }
  EXPECT_EQ(message, messageUtf8);
  return message;
}

struct ConversionCase {
  const char* name;
  Way way;
  std::u16string input, output;
};

const ConversionCase CONVERSIONS[] = {
    {"CaseMappedBeforeEncoding", Way::ToAscii, u"Bücher.DE", u"xn--bcher-kva.de"},
    {"SharpSKeptNotTransitional", Way::ToAscii, u"faß.de", u"xn--fa-hia.de"},
    {"FinalSigmaKept", Way::ToAscii, u"βόλος.gr", u"xn--nxasmm1c.gr"},
    {"FullwidthLettersAndStop", Way::ToAscii, u"ＡＢＣ．ｃｏｍ", u"abc.com"},
    {"IdeographicFullStops", Way::ToAscii, u"例子。测试", u"xn--fsqu00a.xn--0zwm56d"},
    {"SoftHyphenIgnored", Way::ToAscii, u"ex\u00ADample.com", u"example.com"},
    {"JoinerWhereAllowed", Way::ToAscii, u"\u0915\u094D\u200D\u0937.in", u"xn--11b2ezcw70k.in"},
    {"RootDotKept", Way::ToAscii, u"example.com.", u"example.com."},
    {"LastLabelTheMappingEmptiesIsTheRoots", Way::ToAscii, u"example.com.\u00AD", u"example.com."},
    {"PlainName", Way::ToAscii, u"a-b.c0m", u"a-b.c0m"},
    {"AceLabelDecoded", Way::ToUnicode, u"xn--bcher-kva.DE", u"bücher.de"},
    {"UpperCaseAceLabel", Way::ToUnicode, u"XN--BCHER-KVA.de", u"bücher.de"},
    {"UnicodeMappedOnDecode", Way::ToUnicode, u"MÜNCHEN.de", u"münchen.de"},
    {"LongLabelNotCheckedOnDecode", Way::ToUnicode, std::u16string(70, u'a'),
     std::u16string(70, u'a')},
};
class Uts46Conversion : public testing::TestWithParam<ConversionCase> {};

TEST_P(Uts46Conversion, GivesTheStandardForm) {
  EXPECT_EQ(convert(GetParam().way, GetParam().input), GetParam().output);
  EXPECT_EQ(convertUtf8(GetParam().way, GetParam().input), utf8(GetParam().output));
}
INSTANTIATE_TEST_SUITE_P(Known, Uts46Conversion, testing::ValuesIn(CONVERSIONS),
                         testing::PrintToStringParamName());

struct MessageCase {
  const char* name;
  Way way;
  std::u16string input;
  std::string message;
};

// One rule to a row, each in its own words and with the label that breaks it.
const MessageCase MESSAGES[] = {
    {"LeadingHyphen", Way::ToAscii, u"-abc.de", "label 1 starts with a hyphen"},
    {"TrailingHyphen", Way::ToAscii, u"www.abc-.de", "label 2 ends with a hyphen"},
    {"HyphensThirdFourth", Way::ToAscii, u"ab--c.de",
     "label 1 has hyphens in its third and fourth places"},
    {"Disallowed", Way::ToAscii, u"www.a_b.de", "label 2 holds the disallowed character U+005F"},
    {"DisallowedSeveral", Way::ToUnicode, u"a b\u2488.de",
     "label 1 holds the disallowed characters U+0020 and U+2488"},
    {"DisallowedInsideAceLabel", Way::ToAscii, u"xn--ab-yuw.de",
     "the ACE label 1 stands for text with the disallowed character U+2488"},
    // Written in the ACE label too: once said "label 1 holds the disallowed character U+0040"
    // twice, and not what was wrong with the ACE label.
    {"DisallowedWrittenInAceLabel", Way::ToUnicode, u"xn--@-kib",
     "the ACE label 1 stands for text with the disallowed character U+0040"},
    {"AceLabelForDisallowedAndMappedText", Way::ToUnicode, u"xn--_-kva",
     "the ACE label 1 stands for text with the disallowed character U+005F and with U+01F4, "
     "which the mapping would change"},
    {"LabelTooLong", Way::ToAscii, std::u16string(64, u'a') + u".de",
     "label 1 is longer than 63 bytes"},
    // ICU's own encoder refuses a label that maps to more than about a thousand characters;
    // that once left idnlist with "ICU could not process a name".
    {"LabelTooLongForIcu", Way::ToAscii, std::u16string(300, u'\u3333'),
     "label 1 is longer than 63 bytes"},
    {"NameTooLong", Way::ToAscii,
     std::u16string(63, u'a') + u"." + std::u16string(63, u'b') + u"." + std::u16string(63, u'c') +
         u"." + std::u16string(63, u'd') + u".com",
     "the name is longer than 253 bytes"},
    {"EmptyLabel", Way::ToAscii, u"a..de", "label 2 is empty"},
    {"LabelTheMappingEmpties", Way::ToUnicode, u"a.\u00AD\u200B.de",
     "label 2 is empty once the mapping drops U+00AD and U+200B"},
    // A last label the mapping empties is the root's, as "a." has: it once added "label 2 is
    // empty" though "a.\u00AD" passes.
    {"LastLabelTheMappingEmptiesIsTheRoots", Way::ToAscii, u"a-.\u00AD",
     "label 1 ends with a hyphen"},
    {"LeadingCombiningMark", Way::ToAscii, u"a.\u0301b.de",
     "label 2 starts with the combining mark U+0301"},
    {"RightToLeftLabel", Way::ToAscii, u"\u05D0a.com",
     "the right-to-left label 1 breaks the bidi rule"},
    {"LeftToRightLabelBesideRightToLeft", Way::ToUnicode, u"1a.\u05D0\u05D1",
     "label 1 breaks the bidi rule for a name with right-to-left labels"},
    {"ZeroWidthJoiner", Way::ToAscii, u"a\u200Db.com",
     "a zero width joiner in label 1 is not allowed there"},
    {"ZeroWidthNonJoiner", Way::ToUnicode, u"a\u200Cb.com",
     "a zero width non-joiner in label 1 is not allowed there"},
    {"BadPunycode", Way::ToUnicode, u"xn--a-ecp!.de",
     "label 1 is not valid Punycode: invalid digit character '!'"},
    {"SurrogateCodePoints", Way::ToUnicode, u"xn--8c9bk9h.com",
     "label 1 decodes to surrogate code points, which are not characters"},
    {"AceLabelForMappedText", Way::ToUnicode, u"xn--paypalcom-bk3h",
     "the ACE label 1 stands for text with U+3002, which the mapping would change"},
    {"AceLabelForPlainAscii", Way::ToUnicode, u"XN--ABC-.de",
     "the ACE label 1 stands for plain ASCII or nothing, which needs no ACE form"},
    {"EmptyAceLabel", Way::ToAscii, u"www.xn--.com",
     "the ACE label 2 stands for plain ASCII or nothing, which needs no ACE form"},
    {"EveryRuleOfTheName", Way::ToAscii, u"-a.b_c.d\u200De",
     "label 1 starts with a hyphen; label 2 holds the disallowed character U+005F; "
     "a zero width joiner in label 3 is not allowed there"},
};
class Uts46Message : public testing::TestWithParam<MessageCase> {};

TEST_P(Uts46Message, NamesTheRuleAndTheLabel) {
  EXPECT_EQ(failure(GetParam().way, GetParam().input), GetParam().message);
}
INSTANTIATE_TEST_SUITE_P(Rules, Uts46Message, testing::ValuesIn(MESSAGES),
                         testing::PrintToStringParamName());

TEST(Uts46, LeavesTheOutputAsItWasOnAnError) {
  std::u16string out = u"kept\n";
  EXPECT_THROW(Uts46::ToAscii(u"-bad.de", out), Uts46Error);
  EXPECT_THROW(Uts46::ToUnicode(u"bad-.de", out), Uts46Error);
  EXPECT_EQ(out, u"kept\n");
  Uts46::ToAscii(u"b\u00FCcher.de", out);
  EXPECT_EQ(out, u"kept\nxn--bcher-kva.de");
}

// The UTF-8 forms read bytes as the shortcut past ICU goes: every form UTF-8 leaves out, in a
// name that would otherwise be taken as it stands, fails it, the output left as it was.
TEST(Uts46, BytesThatAreNotUtf8FailTheName) {
  const std::string_view NAMES[] = {
      "b\xC3\xBC\xFF.de",        "\xC3\xBC\xC3.de",     "\xC1\xBF\xC3\xBC.de",
      "\xE0\x9F\xBF\xC3\xBC.de", "\xED\xA0\x80\xC3\xBC.de", "\xF4\x90\x80\x80.de",
      "\xF0\x8F\xBF\xBF.de",     "\xC3\xBC.d\x80",      "\xC3\xBC\xBC.de",
      "xn--tda.\xC3",
  };
  for (const std::string_view name : NAMES) {
    for (const auto convert : {Uts46::ReasonsToAscii, Uts46::ReasonsToUnicode}) {
      std::string out = "kept";
      EXPECT_EQ(convert(name, out, NameRules::Uts46), "not UTF-8") << testing::PrintToString(name);
      EXPECT_EQ(out, "kept");
    }
  }
}

// The outcome of a name either way, its output or its failure's message.
std::u16string outcome(Way way, std::u16string_view name, By by) {
  try {
    return convert(way, name, by);
  } catch (const Uts46Error& error) {
    return u"failed: " + std::u16string(error.what(), error.what() + std::strlen(error.what()));
  }
}

TEST(Uts46, ShortcutsAgreeWithIcuOnEveryNameOfTheTables) {
  std::vector<std::u16string> names;
  for (const ConversionCase& c : CONVERSIONS) names.push_back(c.input);
  for (const MessageCase& c : MESSAGES) names.push_back(c.input);
  for (const std::u16string& name : names) {
    for (const Way way : {Way::ToAscii, Way::ToUnicode}) {
      EXPECT_EQ(outcome(way, name, By::Uts46),
                outcome(way, name, By::Icu));
    }
  }
}

// The shortcut must agree with ICU on every name it takes, and on where it leaves off: every
// name of up to six characters over letters that spell "xn--", a digit, hyphens and dots.
TEST(Uts46, ShortcutAgreesWithIcuOnEveryShortName) {
  constexpr std::u16string_view ALPHABET = u"xn-.0A";
  std::u16string name;
  int compared = 0;
  const auto visit = [&](auto& self, std::size_t length) -> void {
    if (length == name.size()) {
      for (const Way way : {Way::ToAscii, Way::ToUnicode}) {
        ASSERT_EQ(outcome(way, name, By::Uts46),
                  outcome(way, name, By::Icu))
            << std::string(name.begin(), name.end());
        ++compared;
      }
      return;
    }
    for (const char16_t c : ALPHABET) {
      name.push_back(c);
      self(self, length);
      name.pop_back();
    }
  };
  for (std::size_t length = 1; length <= 6; ++length) visit(visit, length);
  EXPECT_GT(compared, 100000);
}

// A long name of many labels goes to ICU in pieces; it must come out as ICU makes it of the
// whole name. The pieces were once cut only between two labels that neither the mapping empties
// nor are empty, so names such as "ü..ü.." went whole, in time in the square of their length.
TEST(Uts46, NameInPiecesAgreesWithIcuOnTheWholeName) {
  // Valid labels left to right and right to left, the empty label and ones the mapping empties,
  // and one label for each rule.
  const std::u16string_view LABELS[] = {
      u"ü",        u"a",         u"xn--tda", u"faß",      u"b\u00AD\u00ADc",
      u"\u05D0",   u"xn--4db",   u"\u0661",  u"1",        u"",
      u"\u00AD",   u"\u200B",    u"\uFE00",  u"\u034F",   u"\u180B",
      u"a-",       u"-a",        u"ab--c",   u"a_b",      u"\u0301a",
      u"a\u200Db", u"xn--@-kib", u"xn--a",   u"XN--ABC-", u"\u05D0a",
      u"1a",       u"Ü",
  };
  const std::u16string_view FULL_STOPS[] = {u".", u".", u".", u"\u3002", u"\uFF0E", u"\uFF61"};
  std::vector<std::u16string> names;
  // The label before a cut is one the mapping empties, or empty: alone, its piece would end in
  // the root's label.
  std::u16string many;
  for (int i = 0; i < 600; ++i) many += u"b.";
  for (const std::u16string_view empty : {u"", u"\u00AD", u"\u200B\u034F", u"\uFE00\u180B"}) {
    std::u16string before;
    for (int i = 0; i < 240; ++i) before += u"a.";
    for (; before.size() < 540; before += u"a.") {
      names.push_back(before + std::u16string(empty) + u"." + many + u"c");
      names.push_back(many + before + std::u16string(empty));  // the root's at the end
    }
    // The last full stop far from the one before it.
    names.push_back(many + u"a" + std::u16string(600, u'\u00AD') + u"." + std::u16string(empty));
  }
  // Pieces that keep the bidi rule each, but not together: some cut falls where the labels
  // change.
  const auto repeated = [](std::u16string_view label, int times) {
    std::u16string text;
    for (int i = 0; i < times; ++i) (text += label) += u".";
    return text;
  };
  for (const std::u16string_view left : {u"1a", u"a"}) {
    for (const std::u16string_view right : {u"\u05D0", u"xn--4db", u"\u0661"}) {
      for (int times = 160; times < 270; ++times) {
        names.push_back(repeated(left, times) + repeated(right, 400) + std::u16string(right));
      }
    }
  }
  std::mt19937 random(46);
  const auto pick = [&](auto& from) { return from[random() % std::size(from)]; };
  for (int n = 0; n < 300; ++n) {
    // Most names hold only a few kinds of label, so that some of them keep every rule.
    std::vector<std::u16string_view> kinds;
    for (std::size_t k = 1 + random() % 3; k > 0; --k) kinds.push_back(pick(LABELS));
    std::u16string name;
    while (name.size() < 1100 + random() % 1500) {
      name += kinds[random() % kinds.size()];
      name += pick(FULL_STOPS);
    }
    if (random() % 2 == 0) name += kinds[random() % kinds.size()];
    names.push_back(std::move(name));
  }
  int converted = 0;
  for (const std::u16string& name : names) {
    for (const Way way : {Way::ToAscii, Way::ToUnicode}) {
      const std::u16string inPieces = outcome(way, name, By::Uts46);
      ASSERT_EQ(inPieces, outcome(way, name, By::Icu)) << utf8(name);
      converted += inPieces.starts_with(u"failed: ") ? 0 : 1;
    }
  }
  EXPECT_GT(converted, 50) << "too few names keep every rule to show the output is ICU's";
}

// A hostile line once made a message of megabytes: a message names a few rules and characters.
TEST(Uts46, MessageOfAHostileNameStaysShort) {
  std::u16string labels;
  for (int i = 0; i < 100000; ++i) labels += u"-a.";
  const std::string many = failure(Way::ToUnicode, labels);
  EXPECT_THAT(many, testing::StartsWith("label 1 starts with a hyphen; label 2 starts with"));
  EXPECT_THAT(many, testing::EndsWith("more in labels 13 and on"));

  std::u16string characters;
  for (char16_t c = 0x2460; c < 0x24FF; ++c)
    characters += c;  // parenthesised numbers, among others
  const std::string listed = failure(Way::ToUnicode, std::u16string(100000, u'a') + characters);
  EXPECT_THAT(listed,
              testing::StartsWith("label 1 holds the disallowed characters U+2474, U+2475"));
  EXPECT_THAT(listed, testing::EndsWith(" and others"));
  EXPECT_LT(many.size() + listed.size(), 2000u);
}

TEST(Uts46, ShortcutTakesLongestPlainNames) {
  const std::u16string label(63, u'a');
  const std::u16string name = label + u"." + label + u"." + label + u"." + std::u16string(61, u'b');
  ASSERT_EQ(name.size(), 253u);
  EXPECT_EQ(convert(Way::ToAscii, name), name);
  EXPECT_THAT(failure(Way::ToAscii, name + u"b"), HasSubstr("the name is longer than 253 bytes"));
}

}  // namespace
}  // namespace idn
