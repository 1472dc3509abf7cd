// decode --display=safe through the real idnlist: a label is decoded only when it is safe to
// show, as browsers show names, and -v and the records say why one stays in ACE form.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/idnlist_run.h"
#include "tests/named_case.h"

namespace {

using idn::test::PrintTo;
using testing::HasSubstr;

using Outcome = idn::test::IdnlistOutcome;
using IdnlistDisplay = idn::test::IdnlistRunTest;

// One name to decode and what must come of it. Equal ace and shown do not imply a reason: plain
// ASCII has nothing to decode, so its why is empty too.
struct DisplayCase {
  const char* name;
  const char* ace;
  const char* shown;
  const char* why;  // a part of the -v warning; empty for a name shown whole
};

const DisplayCase CASES[] = {
    {"Clean", "xn--mnchen-3ya.de", "münchen.de", ""},
    {"CyrillicUnderItsOwnTopLevel", "xn--e1afmkfd.xn--p1ai", "пример.рф", ""},
    {"WholeScriptLookalike", "xn--80ak6aa92e.com", "xn--80ak6aa92e.com",
     "label 1 is all Cyrillic and reads as the Latin \"appie\""},
    {"MixedScripts", "xn--pypal-4ve.com", "xn--pypal-4ve.com", "label 1 mixes Latin and Cyrillic"},
    {"Invisible", "xn--ab-g1t.com", "xn--ab-g1t.com", "U+200B"},
    {"DirectionMark", "xn--4db255k.com", "xn--4db255k.com", "label 1"},
    {"Old16BitForm", "xn--8c9bk9h.com", "xn--8c9bk9h.com", "old 16-bit form"},
    {"ForeignFullStop", "xn--paypalcom-bk3h.com", "xn--paypalcom-bk3h.com",
     "a full stop of another kind"},
    // Only the label a finding is about stays in ACE form.
    {"OneLabelOfTwo", "xn--mnchen-3ya.xn--80ak6aa92e.com", "münchen.xn--80ak6aa92e.com",
     "label 2 is all Cyrillic"},
    {"PlainAscii", "example.com", "example.com", ""},
};

// WithParamInterface adds only the parameter; TestWithParam would bring in a second testing::Test
// beside the fixture's own.
class IdnlistDisplayCase : public IdnlistDisplay, public testing::WithParamInterface<DisplayCase> {};

// Each case runs three times: quietly, where a label kept in ACE form is neither an error nor a
// message; with -v, which may add to the error stream alone; and inside running text.
TEST_P(IdnlistDisplayCase, ShowsWhatIsSafeAndSaysWhy) {
  const DisplayCase& c = GetParam();
  const Outcome quiet = run("decode --display=safe", std::string(c.ace) + "\n");
  EXPECT_EQ(quiet.status, 0);
  EXPECT_EQ(quiet.out, std::string(c.shown) + "\n");
  EXPECT_EQ(quiet.err, "");
  const Outcome told = run("decode --display=safe -v", std::string(c.ace) + "\n");
  EXPECT_EQ(told.status, 0);
  EXPECT_EQ(told.out, quiet.out);
  // An empty why needs its own branch, as HasSubstr of an empty string matches any output and
  // would let a stray warning through.
  if (*c.why == '\0') {
    EXPECT_EQ(told.err, "");
  } else {
    EXPECT_THAT(told.err, HasSubstr("(standard input):1: warning: shown in ACE form in part: "));
    EXPECT_THAT(told.err, HasSubstr(c.why));
  }
  // Text converts its names alike.
  const Outcome text = run("decode -t --display=safe", std::string("host ") + c.ace + " end\n");
  // The words around the name must come back untouched, so "host xn--mnchen-3ya.de end" gives
  // "host münchen.de end".
  EXPECT_EQ(text.out, std::string("host ") + c.shown + " end\n");
}

// The suffix of each test's name comes from the printed case, and GoogleTest takes only unique
// suffixes of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Names, IdnlistDisplayCase, testing::ValuesIn(CASES),
                         testing::PrintToStringParamName());

// A name held back still counts as ok. The tabs and the line break in the pattern pin the reason
// to the last field, straight after the status.
TEST_F(IdnlistDisplay, RecordsSayWhy) {
  const Outcome r = run("decode --display=safe --format=tsv", "xn--80ak6aa92e.com\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_THAT(r.out, HasSubstr("\tok\tlabel 1 is all Cyrillic and reads as the Latin \"appie\"\n"));
}

TEST_F(IdnlistDisplay, TheProfileDecidesWhatFails) {
  const Outcome r = run("decode --display=safe --profile=lookup -k", "XN--MNCHEN-3YA.DE\nxn--a.de\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "münchen.de\n");
  EXPECT_THAT(r.err, HasSubstr(":2: "));
}

// This is the label that the safe display holds back in CASES, here decoded in full.
TEST_F(IdnlistDisplay, DisplayAllIsTheDefault) {
  EXPECT_EQ(run("decode --display=all", "xn--80ak6aa92e.com\n").out, "аррӏе.com\n");
}

// The input is an ordinary name, so status 2 comes from the options alone. An unknown value has a
// message of its own, tried on decode, where the option is allowed.
TEST_F(IdnlistDisplay, RefusedOutsideDecode) {
  for (const char* args : {"encode --display=safe", "check --display=safe",
                           "decode --zone --display=safe"}) {
    const Outcome r = run(args, "a.de\n");
    EXPECT_EQ(r.status, 2) << args;
    EXPECT_THAT(r.err, HasSubstr("--display is for decode, of lists and --text")) << args;
  }
  EXPECT_THAT(run("decode --display=pretty", "a.de\n").err,
              HasSubstr("unknown display 'pretty' (use all or safe)"));
}

}  // namespace
