// Each standards profile and each switch of the rules through the real idnlist.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/idnlist_run.h"
#include "tests/named_case.h"

namespace {

using idn::test::PrintTo;
using testing::HasSubstr;

using Outcome = idn::test::IdnlistOutcome;
using IdnlistProfiles = idn::test::IdnlistRunTest;

// Each row is one run of the binary: the parameterized test passes args and input to the fixture's
// run, which feeds input through a scratch file on standard input, then compares what comes back
// with out and error. Checks that fit no such row, such as refused command lines and the check
// command, are tests of their own further down.
struct ProfileCase {
  // Becomes part of the test's name through PrintToStringParamName, so it must differ in each row
  // and hold only characters googletest allows there.
  const char* name;
  // The command and its options without -k, which the test appends itself.
  const char* args;
  const char* input;
  const char* out;    // what -k writes
  const char* error;  // a part of the message, empty where every name converts
};

// A row may mix names that convert with names that fail. RegistrationAppliesContextO writes
// xn--ll-0ea.cat for its first line, while its second leaves only a message, so out and error are
// both filled and the status is 1. Switches are best read in pairs: Bidi and NoBidi give the same
// name to the same profile, so the switch alone accounts for the different result.
const ProfileCase CASES[] = {
    // The ß of faß.de: kept and encoded, or mapped to ss as older software does.
    {"LookupKeepsSharpS", "encode --profile=lookup", "faß.de\nBücher.DE\n",
     "xn--fa-hia.de\nxn--bcher-kva.de\n", ""},
    {"Uts46IsLookup", "encode --uts46", "faß.de\n", "xn--fa-hia.de\n", ""},
    {"PlainWritesAsWritten", "encode --profile=plain", "Bücher.DE\n-a.de\n",
     "xn--Bcher-kva.DE\n-a.de\n", ""},
    {"TransitionalMapsSharpS", "encode --profile=transitional", "faß.de\nσς.gr\n",
     "fass.de\nxn--4xaa.gr\n", ""},
    {"TransitionalDropsJoiners", "decode --profile=transitional", "a\u200Db.de\n", "ab.de\n", ""},
    {"TransitionalSwitch", "encode --profile=lookup --transitional", "faß.de\n", "fass.de\n", ""},
    // Registration takes a name only as a registry would hold it.
    {"RegistrationTakesWhatIsUnmapped", "encode --profile=registration",
     "bücher.de\nxn--fa-hia.de\n", "xn--bcher-kva.de\nxn--fa-hia.de\n", ""},
    {"RegistrationRefusesCapitals", "encode --profile=registration", "Bücher.de\n", "",
     "label 1 holds U+0042, which the mapping would change"},
    {"RegistrationRefusesFullwidth", "encode --profile=registration", "ｂücher.de\n", "",
     "which the mapping would change"},
    {"RegistrationRefusesEmoji", "encode --profile=registration", "😀.com\n", "",
     "label 1 holds U+1F600, which IDNA 2008 does not allow"},
    {"RegistrationRefusesEmojiInAce", "decode --profile=registration", "xn--e28h.com\n", "",
     "which IDNA 2008 does not allow"},
    {"RegistrationRefusesUnnormalised", "encode --profile=registration", "cafe\u0301.fr\n", "",
     "label 1 is not in normalisation form C"},
    {"RegistrationAppliesContextO", "encode --profile=registration", "l\u00B7l.cat\na\u00B7b.cat\n",
     "xn--ll-0ea.cat\n", "label 1 holds U+00B7 where the CONTEXTO rules do not allow it"},
    {"LookupTakesEmoji", "encode --profile=lookup", "😀.com\n", "xn--e28h.com\n", ""},
    // The URL standard's host: no hyphen, STD3 or length rules; its own forbidden characters.
    {"WhatwgTakesHyphensAndUnderscores", "encode --profile=whatwg", "-a_b-.de\nab--c.de\n",
     "-a_b-.de\nab--c.de\n", ""},
    {"WhatwgRefusesForbiddenHostCharacters", "encode --profile=whatwg", "a<b.de\n", "",
     "the host holds U+003C, which a URL's host may not hold"},
    {"WhatwgKeepsIpv4Addresses", "encode --profile=whatwg", "192.168.0.1\n0x7F.1\n",
     "192.168.0.1\n0x7f.1\n", ""},
    {"WhatwgRefusesANumberThatIsNoAddress", "encode --profile=whatwg", "foo.123\n", "",
     "the host ends in a number, so it must be an IPv4 address, and label 1 is no number"},
    {"WhatwgRefusesAnAddressTooLarge", "encode --profile=whatwg", "1.2.3.256\n", "",
     "a part of it is too large"},
    {"WhatwgLongLabel", "encode --profile=whatwg",
     "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa.de\n",
     "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa.de\n", ""},
    // Each switch turns one rule off, and only that one.
    {"NoStd3", "encode --uts46 --no-std3", "a_b.de\n", "a_b.de\n", ""},
    {"NoStd3KeepsHyphens", "encode --uts46 --no-std3", "-a.de\n", "",
     "label 1 starts with a hyphen"},
    {"NoCheckHyphens", "encode --uts46 --no-check-hyphens", "-a.de\nab--c.de\nbü-.de\n",
     "-a.de\nab--c.de\nxn--b--xka.de\n", ""},
    {"NoBidi", "encode --uts46 --no-bidi", "a\u05D0.de\n", "xn--a-0hc.de\n", ""},
    {"Bidi", "encode --uts46", "a\u05D0.de\n", "", "breaks the bidi rule"},
    {"NoJoiners", "encode --uts46 --no-joiners", "a\u200Db.de\n", "xn--ab-m1t.de\n", ""},
    {"Joiners", "encode --uts46", "a\u200Db.de\n", "", "a zero width joiner in label 1"},
    {"NoDnsLength", "encode --uts46 --no-dns-length",
     "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa.de\na..b\n",
     "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa.de\na..b\n", ""},
    {"DnsLength", "encode --uts46",
     "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa.de\n", "",
     "label 1 is longer than 63 bytes"},
};

// The parameter comes in through WithParamInterface because the base is already a complete
// fixture; TestWithParam would bring in a second testing::Test. The suite needs a name of its own,
// since googletest does not let TEST_F and TEST_P share one.
class IdnlistProfile : public IdnlistProfiles, public testing::WithParamInterface<ProfileCase> {};

TEST_P(IdnlistProfile, ConvertsOrNamesTheRule) {
  const ProfileCase& c = GetParam();
  // Without -k the first bad line would end the run, and the names after it would go untested.
  const Outcome r = run(std::string(c.args) + " -k", c.input);
  // Compared whole in both branches, so a refused name that still reached the output fails the
  // test.
  EXPECT_EQ(r.out, c.out);
  // The empty string has to be a case apart: HasSubstr("") matches any text, so it could never
  // show that no message was written.
  if (*c.error == '\0') {
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
  } else {
    // 1 means that a name failed; a command line that is refused gives 2, as RefusesWhatItCannotDo
    // checks.
    EXPECT_EQ(r.status, 1);
    EXPECT_THAT(r.err, HasSubstr(c.error));
    // The source is checked here once, so the rows need only hold the words of the rule.
    EXPECT_THAT(r.err, HasSubstr("idnlist: (standard input):"));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, IdnlistProfile, testing::ValuesIn(CASES),
                         testing::PrintToStringParamName());

// The options are at fault here, not the input: a.de is a plain ASCII name, so status 2 and an
// empty output show that the run stopped before converting anything.
TEST_F(IdnlistProfiles, RefusesWhatItCannotDo) {
  const struct {
    // In the row that ends in a bare --profile, nothing follows it but the shell's redirection,
    // which is no argument, so the value really is absent.
    const char* args;
    const char* message;
  } refusals[] = {
      {"encode --profile=idna2003", "unknown profile 'idna2003' (use plain, lookup, registration, "
                                    "transitional or whatwg)"},
      {"encode --no-bidi", "the switches of the rules need a standard profile"},
      {"encode --profile=plain --transitional", "need a standard profile"},
      {"encode --profile", "--profile needs a value (--profile=PROFILE)"},
      {"encode --no-bidi=yes", "unknown option '--no-bidi=yes'"},
  };
  for (const auto& refusal : refusals) {
    const Outcome r = run(refusal.args, "a.de\n");
    // The row's arguments are added to each failure because all rows share one test; EXPECT lets
    // the remaining rows run.
    EXPECT_EQ(r.status, 2) << refusal.args;
    EXPECT_THAT(r.err, HasSubstr(refusal.message)) << refusal.args;
    EXPECT_EQ(r.out, "") << refusal.args;
  }
}

// The last profile asked for counts; switches hold whatever the order.
TEST_F(IdnlistProfiles, ProfileAndSwitchesInAnyOrder) {
  // The switch stands before both profiles, so the underscore passes only if a later --profile
  // leaves --no-std3 in force.
  const Outcome r = run("encode --no-std3 --profile=registration --profile=lookup", "a_b.de\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "a_b.de\n");
  // Here the value is a separate word rather than joined by an equals sign. The name holds nothing
  // to decode, so ss in place of ß shows that the profile was taken.
  const Outcome separate = run("decode --profile transitional", "faß.de\n");
  EXPECT_EQ(separate.out, "fass.de\n");
}

// Where the old processing reaches another name than today's, check says so on each such name.
TEST_F(IdnlistProfiles, CheckTransitionalSaysWhereTheProcessingsDisagree) {
  // No -k is given, yet the third line is still reported after the first has failed: check goes
  // through the whole list by itself.
  const Outcome r = run("check --profile=transitional", "faß.de\nexample.com\na\u200Db.de\n");
  EXPECT_EQ(r.status, 1);
  // Names with a finding are left out of the output. example.com holds neither ß nor a joiner, so
  // both processings agree on it.
  EXPECT_EQ(r.out, "example.com\n");
  EXPECT_THAT(r.err, HasSubstr(":1: fass.de (fass.de): transitional and non-transitional "
                               "processing disagree: fass.de against xn--fa-hia.de"));
  // Transitional processing drops the joiner and reaches ab.de; the other keeps it and refuses the
  // name, so the message gives a reason instead of a second name.
  EXPECT_THAT(r.err, HasSubstr(":3: ab.de (ab.de): non-transitional processing refuses the name: "
                               "a zero width joiner in label 1 is not allowed there"));
  // The same name passes under lookup, so the finding belongs to the transitional profile and not
  // to ß as such.
  EXPECT_EQ(run("check --profile=lookup", "faß.de\n").status, 0);
}

TEST_F(IdnlistProfiles, CheckTakesAProfile) {
  // The first letter is a capital, which the mapping would lower, so registration refuses the name
  // under check as it does under encode.
  const Outcome r = run("check --profile=registration", "Аррӏе.com\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_THAT(r.err, HasSubstr("which the mapping would change"));
}

}  // namespace
