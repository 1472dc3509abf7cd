// The standards mode and the look-alike check through the real idnlist.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <utility>

#include "tests/idnlist_run.h"
#include "tests/named_case.h"
#include "tests/test_strings.h"

namespace {

using idn::test::PrintTo;
using idn::test::repeat;
using testing::HasSubstr;
using testing::StartsWith;

using Outcome = idn::test::IdnlistOutcome;
using IdnlistUts46 = idn::test::IdnlistRunTest;

TEST_F(IdnlistUts46, EncodesAndDecodesByTheStandardRules) {
  const Outcome encoded = run("encode --uts46", "Bücher.DE\nfaß.de\nＡＢＣ．ｃｏｍ\nexample.com\n");
  EXPECT_EQ(encoded.status, 0);
  EXPECT_EQ(encoded.out, "xn--bcher-kva.de\nxn--fa-hia.de\nabc.com\nexample.com\n");
  EXPECT_EQ(encoded.err, "");

  const Outcome decoded = run("decode --uts46", "xn--bcher-kva.DE\nxn--fa-hia.de\n");
  EXPECT_EQ(decoded.status, 0);
  EXPECT_EQ(decoded.out, "bücher.de\nfaß.de\n");
}

TEST_F(IdnlistUts46, PlainModeStaysAsItWas) {
  const Outcome r = run("encode", "Bücher.DE\n-abc.de\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "xn--Bcher-kva.DE\n-abc.de\n");
}

TEST_F(IdnlistUts46, FailingNameNamesEveryRuleAndStopsUnlessKeepGoing) {
  const std::string input = "bücher.de\n-a.b_c.de\nxn--8c9bk9h.com\nok.de\n";
  const Outcome stopped = run("encode --uts46", input);
  EXPECT_EQ(stopped.status, 1);
  EXPECT_EQ(stopped.out, "xn--bcher-kva.de\n");
  EXPECT_EQ(stopped.err,
            "idnlist: (standard input):2: label 1 starts with a hyphen; label 2 holds the "
            "disallowed character U+005F in \"-a.b_c.de\"\n");

  const Outcome kept = run("decode --uts46 -k", input);
  EXPECT_EQ(kept.status, 1);
  EXPECT_EQ(kept.out, "bücher.de\nok.de\n");
  EXPECT_THAT(kept.err, HasSubstr(":3: label 1 decodes to surrogate code points, which are not "
                                  "characters in \"xn--8c9bk9h.com\""));
}

// One reason for each rule a name breaks, each true: "xn--@-kib" once said twice that label 1
// holds U+0040, and never that the ACE label was wrong; "a-.\u00AD" said its last label was
// empty, though the mapping makes it the root's, and "a.\u00AD" passes.
TEST_F(IdnlistUts46, SaysEachBrokenRuleOnceAndTruly) {
  // check writes a clean name as it is written.
  const std::pair<const char*, const char*> RUNS[] = {{"encode --uts46 -k", "a.\n"},
                                                      {"decode --uts46 -k", "a.\n"},
                                                      {"check --uts46 -k", "a.\u00AD\n"}};
  for (const auto& [args, out] : RUNS) {
    const Outcome r = run(args, "xn--@-kib\na-.\u00AD\na.\u00AD\na.\u00AD.b\n");
    EXPECT_EQ(r.status, 1) << args;
    EXPECT_EQ(r.out, out) << args;
    EXPECT_EQ(r.err,
              "idnlist: (standard input):1: the ACE label 1 stands for text with the disallowed "
              "character U+0040 in \"xn--@-kib\"\n"
              "idnlist: (standard input):2: label 1 ends with a hyphen in \"a-.\u00AD\"\n"
              "idnlist: (standard input):4: label 2 is empty once the mapping drops U+00AD in "
              "\"a.\u00AD.b\"\n")
        << args;
  }
}

// A line of many short labels once took ICU time in the square of its length: a 2 MB one took
// minutes. The limit is far above what the line takes now and far below what it took then.
TEST_F(IdnlistUts46, LineOfManyLabelsIsJudgedAsAWhole) {
  constexpr int SECONDS = 30;
  const Outcome encoded = run("encode --uts46", repeat("ü.", 700'000) + "de\n", SECONDS);
  EXPECT_EQ(encoded.status, 1);
  EXPECT_EQ(encoded.out, "");
  EXPECT_THAT(encoded.err, StartsWith("idnlist: (standard input):1: the name is longer than "
                                      "253 bytes in \"ü.ü."));

  constexpr std::size_t LABELS = 262'144;
  const Outcome decoded = run("decode --uts46", repeat("xn--tda.", LABELS) + "de\n", SECONDS);
  EXPECT_EQ(decoded.status, 0) << decoded.err;
  EXPECT_TRUE(decoded.out == repeat("ü.", LABELS) + "de\n") << "the line did not come back";

  const Outcome failed = run("decode --uts46", repeat("xn--tda.", LABELS) + "a-\n", SECONDS);
  EXPECT_EQ(failed.status, 1);
  EXPECT_THAT(failed.err, HasSubstr(":1: label " + std::to_string(LABELS + 1) +
                                    " ends with a hyphen in \"xn--tda.xn--tda."));

  // A right-to-left label at the end makes the bidi rule hold for every label before it.
  const std::string rightToLeft = repeat("xn--tda.", LABELS) + "xn--4db.1\n";
  for (const char* args : {"decode --uts46", "check --uts46"}) {
    const Outcome r = run(args, rightToLeft, SECONDS);
    EXPECT_EQ(r.status, 1) << args;
    EXPECT_THAT(r.err, HasSubstr(":1: label " + std::to_string(LABELS + 2) +
                                 " breaks the bidi rule for a name with right-to-left labels "
                                 "in \"xn--tda.xn--tda."))
        << args;
  }
}

// A line of many labels that are empty, or that the mapping empties, once went to ICU whole,
// in time in the square of its length: 4 MB took from half a minute to minutes. The limit for
// these lines of 8 MB is far above what they take now and far below what they took then.
struct EmptyLabelsCase {
  const char* name;
  const char* labels;   // repeated to fill the line
  const char* reasons;  // the first of them, after "idnlist: (standard input):1: "
};

const EmptyLabelsCase EMPTY_LABELS[] = {
    {"Empty", "ü..", "label 2 is empty; label 4 is empty; label 6 is empty"},
    {"EmptyAfterAce", "xn--tda..", "label 2 is empty; label 4 is empty; label 6 is empty"},
    {"SoftHyphen", "ü.\u00AD.", "label 2 is empty once the mapping drops U+00AD; label 4"},
    {"ZeroWidthSpace", "ü.\u200B.", "label 2 is empty once the mapping drops U+200B; label 4"},
    {"VariationSelector", "ü.\uFE00.", "label 2 is empty once the mapping drops U+FE00; label 4"},
    {"GraphemeJoiner", "ü.\u034F.", "label 2 is empty once the mapping drops U+034F; label 4"},
    {"MongolianSelector", "ü.\u180B.", "label 2 is empty once the mapping drops U+180B; label 4"},
};
class IdnlistEmptyLabels : public IdnlistUts46,
                           public testing::WithParamInterface<EmptyLabelsCase> {};

TEST_P(IdnlistEmptyLabels, LongLineTakesTimeInProportion) {
  constexpr int SECONDS = 30;
  const std::string labels = GetParam().labels;
  const std::string line = repeat(labels, (8u << 20) / labels.size()) + "\n";
  for (const char* args : {"encode --uts46", "decode --uts46", "check --uts46"}) {
    const Outcome r = run(args, line, SECONDS);
    EXPECT_EQ(r.status, 1) << args << (r.status == 124 ? ": timed out" : "");
    EXPECT_EQ(r.out, "") << args;
    EXPECT_THAT(r.err,
                StartsWith(std::string("idnlist: (standard input):1: ") + GetParam().reasons))
        << args;
  }
  // Text mode finds other names in such a line, or none; it must only not take long.
  for (const char* args : {"encode -t -k --uts46", "decode -t -k --uts46"}) {
    const Outcome r = run(args, line, SECONDS);
    EXPECT_LE(r.status, 1) << args << (r.status == 124 ? ": timed out" : "");
  }
}
INSTANTIATE_TEST_SUITE_P(Labels, IdnlistEmptyLabels, testing::ValuesIn(EMPTY_LABELS),
                         testing::PrintToStringParamName());

// The names of the look-alike table, each with the warnings check gives for it.
struct CheckCase {
  const char* name;
  const char* input;
  const char* warnings;  // after "idnlist: (standard input):1: "
};

const CheckCase FLAGGED[] = {
    {"AllCyrillicUnderCom", "аррӏе.com",
     "аррӏе.com (xn--80ak6aa92e.com): label 1 is all Cyrillic and reads as the Latin \"appie\""},
    {"AceDecodedFirst", "xn--80ak6aa92e.com",
     "аррӏе.com (xn--80ak6aa92e.com): label 1 is all Cyrillic and reads as the Latin \"appie\""},
    {"LatinWithCyrillic", "pаypal.com",
     "pаypal.com (xn--pypal-4ve.com): label 1 mixes Latin and Cyrillic and reads as \"paypal\""},
    {"Invisible", "pay\u200Bpal.com",
     "pay\\u200Bpal.com (xn--paypal-df0c.com): label 1 holds the invisible character U+200B ZERO "
     "WIDTH SPACE"},
    {"MixedDigits", "\u0661\u06F2.example",
     "\u0661\u06F2.example (xn--9hb40a.example): label 1 mixes the digits of Arabic-Indic and "
     "Extended Arabic-Indic"},
    {"FullStopInsideALabel", "xn--paypalcom-bk3h.example",
     "paypal\u3002com.example (xn--paypalcom-bk3h.example): label 1 holds a full stop of another "
     "kind and reads as \"paypal.com\""},
    {"Old16BitForm", "xn--8c9bk9h.com",
     "😀.com (xn--8c9bk9h.com): label 1 is an ACE label in the old 16-bit form: it shows as "
     "\"😀\", whose ACE form is xn--e28h"},
};

// A name that would drive the terminal it is printed on, and one whose ACE form decodes to a
// control character: each control is named and the warning shows it escaped.
const CheckCase CONTROLS[] = {
    {"EscapeSequence", "a\x1B]0;title\x07" "b.рф",
     "a\\u001B]0;title\\u0007b.рф (a\\u001B]0;title\\u0007b.xn--p1ai): label 1 holds the control "
     "character U+001B\n"
     "idnlist: (standard input):1: a\\u001B]0;title\\u0007b.рф "
     "(a\\u001B]0;title\\u0007b.xn--p1ai): "
     "label 1 holds the control character U+0007"},
    {"EscapeInAceBasicPart", "xn--\x1B[31mred-.com",
     "\\u001B[31mred.com (xn--\\u001B[31mred-.com): label 1 holds the control character U+001B\n"
     "idnlist: (standard input):1: \\u001B[31mred.com (xn--\\u001B[31mred-.com): label 1 is an "
     "ACE label for plain ASCII: it shows as \"[31mred\", which is written \\u001B[31mred"},
    {"AceDecodingToC1Control", "xn--a.com",
     "\\u0080.com (xn--a.com): label 1 holds the control character U+0080"},
    {"C1ControlBesideOverride", "x\u009B31m\u202Eabc.com",
     "x\\u009B31m\\u202Eabc.com (xn--x31mabc-hga4683e.com): label 1 holds the control character "
     "U+009B\n"
     "idnlist: (standard input):1: x\\u009B31m\\u202Eabc.com (xn--x31mabc-hga4683e.com): label 1 "
     "holds the invisible character U+202E RIGHT-TO-LEFT OVERRIDE"},
    {"SpaceInsideALabel", "a b.com",
     "a\\u0020b.com (a\\u0020b.com): label 1 holds the white-space character U+0020 "
     "SPACE"},
};
class IdnlistCheck : public IdnlistUts46, public testing::WithParamInterface<CheckCase> {};

TEST_P(IdnlistCheck, WarnsAndHoldsTheNameBack) {
  const Outcome r = run("check", std::string(GetParam().input) + "\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, std::string("idnlist: (standard input):1: ") + GetParam().warnings + "\n");
}
INSTANTIATE_TEST_SUITE_P(Findings, IdnlistCheck, testing::ValuesIn(FLAGGED),
                         testing::PrintToStringParamName());
INSTANTIATE_TEST_SUITE_P(Controls, IdnlistCheck, testing::ValuesIn(CONTROLS),
                         testing::PrintToStringParamName());

TEST_F(IdnlistUts46, CheckPassesCleanNamesInEveryScript) {
  const std::string clean =
      "example.com\n東京タワー.jp\n中文网.中国\n한국어.한국\nمثال.مصر\nउदाहरण.भारत\n"
      "bücher.de\ncrème-brûlée.fr\nорг.рф\n";
  for (const char* args : {"check", "check --uts46"}) {
    const Outcome r = run(args, clean);
    EXPECT_EQ(r.status, 0) << args;
    EXPECT_EQ(r.out, clean) << args;
    EXPECT_EQ(r.err, "") << args;
  }
}

TEST_F(IdnlistUts46, CheckGoesOnPastFlaggedNamesAndStopsAtUnreadableOnes) {
  const std::string input = "орг.com\nok.de\nxn--a!b.de\nпример.рф\n";
  const Outcome stopped = run("check", input);
  EXPECT_EQ(stopped.status, 1);
  EXPECT_EQ(stopped.out, "ok.de\n");
  EXPECT_EQ(stopped.err,
            "idnlist: (standard input):1: орг.com (xn--c1avg.com): label 1 is all Cyrillic and "
            "reads as the Latin \"opr\"\n"
            "idnlist: (standard input):3: invalid digit character '!' in \"xn--a!b.de\"\n");

  const Outcome kept = run("check -k", input);
  EXPECT_EQ(kept.status, 1);
  EXPECT_EQ(kept.out, "ok.de\nпример.рф\n");

  const Outcome standard = run("check --uts46 -k", "-bad.com\nпример.рф\n");
  EXPECT_EQ(standard.status, 1);
  EXPECT_EQ(standard.out, "пример.рф\n");
  EXPECT_EQ(standard.err,
            "idnlist: (standard input):1: label 1 starts with a hyphen in \"-bad.com\"\n");
}

// check once took a line with bytes that are not UTF-8 for a clean name, wrote it out and exited
// 0; like encode, it must stop the file there, with the byte's offset.
TEST_F(IdnlistUts46, CheckStopsAtBytesThatAreNotUtf8) {
  for (const char* args : {"check", "check -k", "check --uts46"}) {
    const Outcome r = run(args, "a.com\nb\xFF.com\nc.com\n");
    EXPECT_EQ(r.status, 2) << args;
    EXPECT_EQ(r.out, "a.com\n") << args;
    EXPECT_EQ(r.err, "idnlist: (standard input): invalid UTF-8 at line 2, byte 7\n") << args;
  }
}

}  // namespace
