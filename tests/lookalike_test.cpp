/*
 * Gives CheckLookalikes names and compares its findings, wording and order included, under plain
 * decoding and under the standard rules. A clean name is a table row with an empty list of
 * findings, so one test body serves the flagged and the clean rows alike. The clean table runs
 * under both sets of rules, so a check that starts to flag ordinary names in their own scripts
 * fails here. Tests outside the tables cover the two written forms in the report, the bound on the
 * number of findings, and names that throw instead of getting a finding.
 */
#include "idna/lookalike.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codec/punycode.h"
#include "idna/uts46.h"
#include "tests/named_case.h"

namespace idn {
namespace {

using idn::test::PrintTo;

// One row of the tables below, used under either set of rules; the test that takes the row chooses
// the rules, not the row.
struct LookalikeCase {
  // Becomes the end of the test's name through PrintTo, so it must be unique within its table and
  // hold only letters, digits and underscores.
  const char* name;
  std::u16string input;
  // In the order the report gives them; empty for a name that must pass unflagged.
  std::vector<std::u16string> findings;
};

// Many letters here look Latin and are not, so retyping a row can quietly change what it tests.
// The ending counts too: "орг" is flagged under .com but stands in the clean table under .рф, .ru,
// .укр and .bg. Findings run label by label, and characters of one kind follow their order in the
// decoded label: "xn--ab" decodes to U+0081 U+0080 and is reported in that order. A character that
// comes twice, as U+007F does in one row, is named once.
const LookalikeCase FLAGGED[] = {
    {"AllCyrillicUnderCom",
     u"аррӏе.com",
     {u"label 1 is all Cyrillic and reads as the Latin \"appie\""}},
    {"AllCyrillicWrittenInAce",
     u"xn--80ak6aa92e.com",
     {u"label 1 is all Cyrillic and reads as the Latin \"appie\""}},
    {"CyrillicOrgUnderCom",
     u"орг.com",
     {u"label 1 is all Cyrillic and reads as the Latin \"opr\""}},
    {"GreekUnderDe", u"www.ορα.de", {u"label 2 is all Greek and reads as the Latin \"opa\""}},
    {"LatinWithCyrillic",
     u"pаypal.com",
     {u"label 1 mixes Latin and Cyrillic and reads as \"paypal\""}},
    {"LatinWithGreek", u"gοοgle.com", {u"label 1 mixes Latin and Greek and reads as \"google\""}},
    {"CyrillicWithGreekUnderRu", u"шαр.ru", {u"label 1 mixes Cyrillic and Greek"}},
    {"ZeroWidthSpace",
     u"pay\u200Bpal.com",
     {u"label 1 holds the invisible character U+200B ZERO WIDTH SPACE"}},
    {"WordJoiner",
     u"shop.exa\u2060mple",
     {u"label 2 holds the invisible character U+2060 WORD JOINER"}},
    {"ControlCharacters",
     u"a\u001B]0;title\u0007b.рф",
     {u"label 1 holds the control character U+001B", u"label 1 holds the control character U+0007"}},
    {"DeleteNamedOnce", u"a\u007F\u007Fb.com", {u"label 1 holds the control character U+007F"}},
    {"EscapeInAceBasicPart",
     u"xn--\u001B[31mred-.com",
     {u"label 1 holds the control character U+001B",
      u"label 1 is an ACE label for plain ASCII: it shows as \"[31mred\", which is written "
      u"\u001B[31mred"}},
    // Not in normalised form beside a character of two UTF-16 units: it once read as an ACE label
    // in the old 16-bit form, though it was never written in ACE form.
    {"DecomposedBesideAnEmoji",
     u"😀bu\u0308cher.de",
     {u"label 1 is not in normalised form: it shows as \"😀b\u00FCcher\", whose ACE form is "
      u"xn--bcher-kva23980g"}},
    // The joiner rule: a non-joiner needs a letter joining on its left before it (U+0631 joins
    // only on its right), and a joiner a virama before it.
    {"NonJoinerAfterARightJoiningLetter",
     u"\u0631\u200C\u0628.ir",
     {u"label 1 holds the invisible character U+200C ZERO WIDTH NON-JOINER"}},
    {"JoinerBetweenArabicLetters",
     u"\u0628\u200D\u0628.ir",
     {u"label 1 holds the invisible character U+200D ZERO WIDTH JOINER"}},
    {"NonJoinerOpeningALabel",
     u"\u200C\u0628.ir",
     {u"label 1 holds the invisible character U+200C ZERO WIDTH NON-JOINER"}},
    {"AceDecodingToC1Control", u"xn--a.com", {u"label 1 holds the control character U+0080"}},
    {"AceDecodingToC1Controls",
     u"xn--ab.com",
     {u"label 1 holds the control character U+0081", u"label 1 holds the control character U+0080"}},
    {"C1ControlBesideOverride",
     u"x\u009B31m\u202Eabc.com",
     {u"label 1 holds the control character U+009B",
      u"label 1 holds the invisible character U+202E RIGHT-TO-LEFT OVERRIDE"}},
    {"SpaceInsideALabel", u"a b.com", {u"label 1 holds the white-space character U+0020 SPACE"}},
    {"NoBreakSpace",
     u"www.a\u00A0b.com",
     {u"label 2 holds the white-space character U+00A0 NO-BREAK SPACE"}},
    {"LineSeparator",
     u"a\u2028b.com",
     {u"label 1 holds the white-space character U+2028 LINE SEPARATOR"}},
    {"MixedDigits",
     u"\u0661\u06F2.example",
     {u"label 1 mixes the digits of Arabic-Indic and Extended Arabic-Indic"}},
    {"AsciiWithDevanagariDigits",
     u"a1\u0967.in",
     {u"label 1 mixes the digits of ASCII and Devanagari", u"label 1 mixes Latin and Devanagari"}},
    {"IdeographicFullStopInAceLabel",
     u"xn--paypalcom-bk3h.example",
     {u"label 1 holds a full stop of another kind and reads as \"paypal.com\""}},
    {"Old16BitAceLabel",
     u"xn--8c9bk9h.com",
     {u"label 1 is an ACE label in the old 16-bit form: it shows as \"😀\", whose ACE form is "
      u"xn--e28h"}},
    {"EveryFindingOfTheName",
     u"pаy\u200Bpal.аррӏе.com",
     {u"label 1 holds the invisible character U+200B ZERO WIDTH SPACE",
      // What the reader sees holds no invisible character.
      u"label 1 mixes Latin and Cyrillic and reads as \"paypal\"",
      u"label 2 is all Cyrillic and reads as the Latin \"appie\""}},
};

// Names in their own scripts, the way their readers write them.
const LookalikeCase CLEAN[] = {
    {"Ascii", u"example.com", {}},
    {"JapaneseKanjiKatakana", u"東京タワー.jp", {}},
    {"JapaneseHiraganaUnderJapan", u"ひらがな.日本", {}},
    {"JapaneseWithLatin", u"sony製品.jp", {}},
    {"ChineseSimplified", u"中文网.中国", {}},
    {"ChineseTraditional", u"台灣大學.台灣", {}},
    {"KoreanHangul", u"한국어.한국", {}},
    {"KoreanWithHanja", u"大韓民國한국.kr", {}},
    {"Arabic", u"مثال.مصر", {}},
    {"ArabicWithItsDigits", u"موقع١٢٣.السعودية", {}},
    {"Hindi", u"उदाहरण.भारत", {}},
    {"HindiWithItsDigits", u"दिल्ली२०२४.in", {}},
    {"LatinGerman", u"bücher.de", {}},
    {"LatinFrench", u"crème-brûlée.fr", {}},
    {"LatinCzech", u"žluťoučký-kůň.cz", {}},
    {"LatinSpanish", u"ñandú.es", {}},
    {"LatinVietnamese", u"tiếngviệt.vn", {}},
    {"CyrillicUnderRf", u"орг.рф", {}},
    {"CyrillicUnderRu", u"аррӏе.ru", {}},
    {"CyrillicUnderUkr", u"орг.укр", {}},
    {"CyrillicUnderBg", u"орг.bg", {}},
    {"GreekUnderGr", u"ορα.gr", {}},
    {"AceOfAClearName", u"xn--bcher-kva.de", {}},
    {"Emoji", u"😀.com", {}},
    // Where the joiner rule lets a joiner stand, it is part of how the script is written.
    {"JoinerAfterVirama", u"\u0915\u094D\u200D\u0937.in", {}},
    {"NonJoinerAfterVirama", u"\u0915\u094D\u200C\u0937.in", {}},
    {"NonJoinerBetweenJoiningLetters", u"\u0645\u06CC\u200C\u062E\u0648\u0627\u0647\u0645.ir", {}},
    {"NonJoinerPastTransparentMarks", u"\u0628\u064E\u200C\u064E\u0628.ir", {}},
};

// Instantiated suites carry their prefix, as in "Flagged/Lookalike", so the plain TESTs further
// down can use the name Lookalike without clashing with this fixture.
class Lookalike : public testing::TestWithParam<LookalikeCase> {};

// Runs for the flagged and the clean rows; for a clean row the expected list is empty, so any
// finding at all fails it.
TEST_P(Lookalike, FindsWhatMakesItPassForAnother) {
  // Whole lists are compared: a finding too many, one missing or two swapped fails the row, as
  // does a change in the wording.
  EXPECT_EQ(CheckLookalikes(GetParam().input, NameRules::Plain).findings, GetParam().findings);
}

// Plain decoding leaves a bare "xn--" as it is written: it was once called an ACE label for plain
// ASCII, "written xn--".
TEST(PlainLookalike, BareAcePrefixShowsAsItIsWritten) {
  // Nothing follows the prefix, so there is no other form for the label to show as. A label such
  // as the one in EscapeInAceBasicPart, which does decode to other ASCII text, still gets that
  // finding.
  EXPECT_THAT(CheckLookalikes(u"xn--.com", NameRules::Plain).findings, testing::IsEmpty());
}
// PrintToStringParamName takes the test's name from PrintTo, which the using-declaration above
// brings into this namespace.
INSTANTIATE_TEST_SUITE_P(Flagged, Lookalike, testing::ValuesIn(FLAGGED),
                         testing::PrintToStringParamName());
// A prefix of its own lets this table share the fixture and the test body with the flagged one.
INSTANTIATE_TEST_SUITE_P(Clean, Lookalike, testing::ValuesIn(CLEAN),
                         testing::PrintToStringParamName());

// The standard rules map most invisible characters away and refuse the old 16-bit labels, a
// full stop inside a label and mixed Arabic digits before any look; what they let through is
// looked at alike, and the clean names stay clean.
const LookalikeCase STANDARD_FLAGGED[] = {
    {"AllCyrillicUnderCom",
     u"Аррӏе.COM",
     {u"label 1 is all Cyrillic and reads as the Latin \"appie\""}},
    {"LatinWithCyrillic",
     u"PАYPAL.com",
     {u"label 1 mixes Latin and Cyrillic and reads as \"paypal\""}},
    {"InvisibleMappedAway",
     u"pаy\u200Bpal.com",
     {u"label 1 mixes Latin and Cyrillic and reads as \"paypal\""}},
};
// A second fixture, because the rules are fixed in the test body: the same clean rows can then be
// run again under the standard rules.
class StandardLookalike : public testing::TestWithParam<LookalikeCase> {};

TEST_P(StandardLookalike, FindsWhatMakesItPassForAnother) {
  // The look comes after the mapping, so findings quote the mapped name: "PАYPAL" is reported as
  // reading "paypal". With U+200B inside "pаypal" only the mix of scripts is left to report, while
  // plain decoding reports the invisible character as well.
  EXPECT_EQ(CheckLookalikes(GetParam().input, NameRules::Uts46).findings, GetParam().findings);
}
INSTANTIATE_TEST_SUITE_P(Flagged, StandardLookalike, testing::ValuesIn(STANDARD_FLAGGED),
                         testing::PrintToStringParamName());
// Includes the rows with U+200C and U+200D, so a joiner standing where its script needs it must
// neither throw nor be flagged here.
INSTANTIATE_TEST_SUITE_P(Clean, StandardLookalike, testing::ValuesIn(CLEAN),
                         testing::PrintToStringParamName());

// The first three names also stand in the flagged table, where plain decoding turns them into
// findings. Under the standard rules the same names give no report at all, so a caller has to
// handle the exception as well as the findings.
TEST(StandardLookalike, RefusesWhatTheRulesRefuse) {
  for (const std::u16string name : {u"xn--8c9bk9h.com", u"xn--paypalcom-bk3h.example",
                                    u"\u0661\u06F2.example", u"-apple.com"}) {
    EXPECT_THROW(CheckLookalikes(name, NameRules::Uts46), Uts46Error);
  }
}

// The report holds both forms whichever one the name came in.
TEST(Lookalike, GivesBothFormsOfTheName) {
  const LookalikeReport fromUnicode = CheckLookalikes(u"аррӏе.com", NameRules::Plain);
  EXPECT_EQ(fromUnicode.unicode, u"аррӏе.com");
  EXPECT_EQ(fromUnicode.ace, u"xn--80ak6aa92e.com");
  // Plain decoding keeps an ACE name as it was written, capitals included, though it decodes to
  // the same Unicode name as the lower-case one.
  const LookalikeReport fromAce = CheckLookalikes(u"XN--80AK6AA92E.com", NameRules::Plain);
  EXPECT_EQ(fromAce.unicode, u"аррӏе.com");
  EXPECT_EQ(fromAce.ace, u"XN--80AK6AA92E.com");
  // The standard rules lower-case first, so the capital "А" and "COM" are gone from both forms.
  const LookalikeReport standard = CheckLookalikes(u"Аррӏе.COM", NameRules::Uts46);
  EXPECT_EQ(standard.unicode, u"аррӏе.com");
  EXPECT_EQ(standard.ace, u"xn--80ak6aa92e.com");
}

// A warning has to stay short however long the name is, so the findings are bounded.
TEST(Lookalike, NameOfEndlessLabelsGetsAFewFindings) {
  std::u16string name;
  // Each of these labels would earn a finding by itself, being all Cyrillic under .com, so without
  // a bound there would be 100000 of them.
  for (int i = 0; i < 100000; ++i) name += u"аррӏе.";
  name += u"com";
  const std::vector<std::u16string> findings = CheckLookalikes(name, NameRules::Plain).findings;
  // Labels 1 to 12 give one finding each, and the thirteenth entry is the notice that the rest
  // were not looked at.
  ASSERT_EQ(findings.size(), 13u);
  EXPECT_EQ(findings.back(),
            u"labels 13 and on are not looked at: a name has more findings than a warning can "
            u"hold");
}

// A label that does not decode has no Unicode form to look at, so the codec's error reaches the
// caller instead of a finding.
TEST(Lookalike, NameThatCannotBeReadThrows) {
  // "!" is not a Punycode digit.
  EXPECT_THROW(CheckLookalikes(u"xn--a!b.com", NameRules::Plain), PunycodeError);
  EXPECT_THROW(CheckLookalikes(u"xn--a-rc4g.com", NameRules::Plain), PunycodeError);  // U+D800
}

}  // namespace
}  // namespace idn
