// idnlist check through the real binary: what it finds in a name, what it leaves clean, and the
// lines it must take in bounded time and memory.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "tests/idnlist_run.h"
#include "tests/named_case.h"
#include "tests/shell_command.h"

namespace {

using idn::test::PrintTo;
using idn::test::SANITIZED;
using testing::HasSubstr;
using testing::StartsWith;

using Outcome = idn::test::IdnlistOutcome;

class IdnlistCheckCommand : public idn::test::IdnlistRunTest {
 protected:
  // In a UTF-8 locale, so messages show the names as they are.
  Outcome shell(const std::string& script, const std::string& input = "") {
    return IdnlistRunTest::shell("export LC_ALL=C.UTF-8; " + script, input);
  }
};

// A name check flags, with the warnings it gives, each after "idnlist: (standard input):1: ".
struct FlaggedCase {
  const char* name;
  const char* input;
  std::vector<std::string> warnings;
};

const FlaggedCase FLAGGED[] = {
    // What shows as nothing or as a gap is shown escaped, as the finding names it: raw, a
    // warning showed "pay\u200Bpal.com" as "paypal.com".
    {"NoBreakSpaceEscaped",
     "a\u00A0b.com",
     {"a\\u00A0b.com (xn--ab-1ca.com): label 1 holds the white-space character U+00A0 NO-BREAK "
      "SPACE"}},
    {"TagCharacterEscapedWhole",
     "a\U000E0041.com",
     {"a\\U000E0041.com (xn--a-i411m.com): label 1 holds the invisible character U+E0041 TAG "
      "LATIN CAPITAL LETTER A"}},
    // An invisible character is no letter of a script: U+061C once added "mixes Arabic and Latin".
    {"ArabicLetterMarkAddsNoScript",
     "\u061Cabc.com",
     {"\\u061Cabc.com (xn--abc-eye.com): label 1 holds the invisible character U+061C ARABIC "
      "LETTER MARK"}},
    // The joiner rule lets a joiner stand only after a virama or between joining letters.
    {"JoinerBetweenLatinLetters",
     "pay\u200Dpal.com",
     {"pay\\u200Dpal.com (xn--paypal-rf0c.com): label 1 holds the invisible character U+200D "
      "ZERO WIDTH JOINER"}},
    {"NonJoinerBetweenLatinLetters",
     "a\u200Cb.com",
     {"a\\u200Cb.com (xn--ab-j1t.com): label 1 holds the invisible character U+200C ZERO WIDTH "
      "NON-JOINER"}},
    // An ACE label that is not the one its text encodes to is another name in the DNS than the
    // one it shows: these passed as clean.
    {"AceLabelForPlainAscii",
     "xn--paypal-.com",
     {"paypal.com (xn--paypal-.com): label 1 is an ACE label for plain ASCII: it shows as "
      "\"paypal\", which is written paypal"}},
    {"AceLabelOfDecomposedText",
     "xn--bucher-xyd.de",
     {"bu\u0308cher.de (xn--bucher-xyd.de): label 1 is not in normalised form: it shows as "
      "\"b\u00FCcher\", whose ACE form is xn--bcher-kva"}},
    {"DecomposedText",
     "bu\u0308cher.de",
     {"bu\u0308cher.de (xn--bucher-xyd.de): label 1 is not in normalised form: it shows as "
      "\"b\u00FCcher\", whose ACE form is xn--bcher-kva"}},
    // A top-level label that reads as an ASCII one is another name, and leads a reader to expect
    // its script nowhere.
    {"CyrillicTopLevelLabelReadingAsCom",
     "paypal.\u0441\u043E\u043C",
     {"paypal.\u0441\u043E\u043C (paypal.xn--l1adi): label 2 is all Cyrillic and reads as the "
      "top-level label \"com\""}},
    {"CyrillicUnderCyrillicCom",
     "\u0430\u0440\u0440\u04CF\u0435.\u0441\u043E\u043C",
     {"\u0430\u0440\u0440\u04CF\u0435.\u0441\u043E\u043C (xn--80ak6aa92e.xn--l1adi): label 1 "
      "is all Cyrillic and reads as the Latin \"appie\"",
      "\u0430\u0440\u0440\u04CF\u0435.\u0441\u043E\u043C (xn--80ak6aa92e.xn--l1adi): label 2 "
      "is all Cyrillic and reads as the top-level label \"com\""}},
    // Look-alikes inside Latin that ICU finds: a dot over a dotless i, and letters outside
    // Unicode's recommended identifier set.
    {"DotOverDotlessI",
     "w\u0131\u0307kipedia.org",
     {"w\u0131\u0307kipedia.org (xn--wkipedia-tkb418b.org): label 1 holds a combining mark "
      "that the character before it hides"}},
    {"ScriptG",
     "\u0261oogle.com",
     {"\u0261oogle.com (xn--oogle-qmc.com): label 1 holds U+0261 LATIN SMALL LETTER SCRIPT G, "
      "outside Unicode's recommended identifier set, and reads as \"google\""}},
    {"DentalClick",
     "paypa\u01C0.com",
     {"paypa\u01C0.com (xn--paypa-9tb.com): label 1 holds U+01C0 LATIN LETTER DENTAL CLICK, "
      "outside Unicode's recommended identifier set, and reads as \"paypal\""}},
    {"FullwidthLetters",
     "\uFF50\uFF41\uFF59\uFF50\uFF41\uFF4C.com",
     {"\uFF50\uFF41\uFF59\uFF50\uFF41\uFF4C.com (xn--mi7ca7anb7c.com): label 1 holds U+FF50 "
      "FULLWIDTH LATIN SMALL LETTER P and 3 more characters outside Unicode's recommended "
      "identifier set, and reads as \"paypal\""}},
    {"RomanNumeral",
     "\u2170nstagram.com",
     {"\u2170nstagram.com (xn--nstagram-i75d.com): label 1 holds U+2170 SMALL ROMAN NUMERAL ONE, "
      "outside Unicode's recommended identifier set, and reads as \"instagram\""}},
    {"MathematicalBold",
     "\U0001D41Apple.com",
     {"\U0001D41Apple.com (xn--pple-4u20c.com): label 1 holds U+1D41A MATHEMATICAL BOLD SMALL "
      "A, outside Unicode's recommended identifier set, and reads as \"apple\""}},
    {"RomanNumeralFifty",
     "paypa\u217C.com",
     {"paypa\u217C.com (xn--paypa-ym5b.com): label 1 holds U+217C SMALL ROMAN NUMERAL FIFTY, "
      "outside Unicode's recommended identifier set, and reads as \"paypal\""}},
};

class IdnlistFlagged : public IdnlistCheckCommand,
                       public testing::WithParamInterface<FlaggedCase> {};

TEST_P(IdnlistFlagged, WarnsOncePerFindingAndHoldsTheNameBack) {
  const Outcome r = run("check", std::string(GetParam().input) + "\n");
  std::string expected;
  for (const std::string& warning : GetParam().warnings) {
    expected += "idnlist: (standard input):1: " + warning + "\n";
  }
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, expected);
}
INSTANTIATE_TEST_SUITE_P(Names, IdnlistFlagged, testing::ValuesIn(FLAGGED),
                         testing::PrintToStringParamName());

// Names that are what they show, in both modes: letters of every script used as they are used,
// the joiners where the joiner rule lets them stand, top-level labels that read as no ASCII one.
TEST_F(IdnlistCheckCommand, PassesNamesThatAreWhatTheyShow) {
  const std::string clean =
      "b\u00FCcher.de\nk\u0131rm\u0131z\u0131.com.tr\n\u043F\u0440\u0438\u043C\u0435\u0440."
      "\u0440\u0444\n\u4F8B\u5B50.com\nwikipedia.org\n\U0001F600.com\n"
      "\u0645\u06CC\u200C\u062E\u0648\u0627\u0647\u0645.ir\n"
      "\u0DC1\u0DCA\u200D\u0DBB\u0DD3.\u0DBD\u0D82\u0D9A\u0DCF\n"
      "\u0915\u094D\u200D\u0937.\u092D\u093E\u0930\u0924\n"
      // Cyrillic top-level labels that read as ASCII, but as none the DNS has.
      "\u043E\u0440\u0433.\u0440\u0443\u0441\n\u043F\u0440\u0438\u043C\u0435\u0440."
      "\u0431\u0433\n\u043F\u0440\u0438\u043C\u0435\u0440.\u0441\u0440\u0431\n"
      "\u043F\u0440\u0438\u043C\u0435\u0440.\u0443\u043A\u0440\n\u043F\u0440\u0438\u043C"
      "\u0435\u0440.\u043E\u0440\u0433\n";
  for (const char* args : {"check", "check --uts46"}) {
    const Outcome r = run(args, clean);
    EXPECT_EQ(r.status, 0) << args;
    EXPECT_EQ(r.out, clean) << args;
    EXPECT_EQ(r.err, "") << args;
  }
}

// Under the standard rules a name is what its mapping makes of it: fullwidth and mathematical
// letters are the ASCII ones, and the name they spell is the one they show.
TEST_F(IdnlistCheckCommand, StandardRulesMapLettersThatPlainModeFlags) {
  const std::string mapped = "\uFF50\uFF41\uFF59\uFF50\uFF41\uFF4C.com\n\U0001D41Apple.com\n";
  const Outcome r = run("check --uts46", mapped);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, mapped);
}

// A line of 64 MB once took check 23 s, as it looked for the last line break in all it held at
// every read, and a gigabyte, as it held the name in six copies, two of them in UTF-16; under a
// limit it ended in "std::bad_alloc". It is plain ASCII: there is nothing in it to look at.
TEST_F(IdnlistCheckCommand, LongLineTakesBoundedTimeAndMemory) {
  if (SANITIZED) GTEST_SKIP() << "a sanitized idnlist cannot run in a small address space";
  constexpr std::size_t MEGABYTES = 64;
  const std::string make = "head -c " + std::to_string(MEGABYTES << 20) +
                           " /dev/zero | tr '\\0' a > '" + path("long.txt") + "'; echo >> '" +
                           path("long.txt") + "'; printf 'b.de\\n' >> '" + path("long.txt") + "'";
  const Outcome r = shell(make + " && { ulimit -v 600000 && timeout 60 IDNLIST check '" +
                          path("long.txt") + "' > '" + path("checked.txt") + "'; }");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(slurp(path("checked.txt")) == slurp(path("long.txt"))) << "the names changed";
}

// A line of many short labels took check 150 times its size, as each label was held twice more
// in strings of its own: 4 MB of "ü.." took 600 MB, a line of the most one line may take 38 GB.
TEST_F(IdnlistCheckCommand, LineOfManyLabelsTakesBoundedMemory) {
  if (SANITIZED) GTEST_SKIP() << "a sanitized idnlist cannot run in a small address space";
  const std::string labels = path("labels.txt");
  const Outcome r = shell("{ yes '\303\274..' | head -n 1000000 | tr -d '\\n'; echo; } > '" +
                          labels + "' && { ulimit -v 400000 && timeout 60 IDNLIST check '" +
                          labels + "' > '" + path("checked.txt") + "'; }");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(slurp(path("checked.txt")) == slurp(labels)) << "the names changed";
}

// A line too long for the memory there is ends the check with the message encode gives, after
// the names before it, and never as "std::bad_alloc".
TEST_F(IdnlistCheckCommand, LineLargerThanMemorySaysWhereAndKeepsTheNamesBefore) {
  if (SANITIZED) GTEST_SKIP() << "a sanitized idnlist cannot run in a small address space";
  for (const char* line : {"head -c 400000000 /dev/zero | tr '\\0' a",
                           "for i in 1 2 3 4 5 6 7 8; do head -c 8000000 /dev/zero | tr '\\0' a; "
                           "printf '\\303\\274'; done"}) {
    const Outcome r = shell(std::string("{ printf 'b\\303\\274cher.de\\n'; ") + line +
                            "; } | { ulimit -v 300000 && timeout 60 IDNLIST check; }");
    EXPECT_EQ(r.status, 2) << line;
    EXPECT_EQ(r.out, "bücher.de\n") << line;
    EXPECT_THAT(r.err, StartsWith("idnlist: (standard input):2: the line is too long to hold in "
                                  "memory ("))
        << line;
    EXPECT_THAT(r.err, HasSubstr(" MB read)\n")) << line;
  }
}

// The same long line ending in a byte that is not UTF-8 took 22 s of processor time for 64 MB, as
// the line was searched once more for each read when the bad byte stopped it; looked at once it
// takes a fraction of a second. The limit is on processor time, which a busy machine does not
// stretch.
TEST_F(IdnlistCheckCommand, LongLineCutOffByABadByteIsLookedAtOnce) {
  const Outcome r = shell(
      "{ head -c 67108864 /dev/zero | tr '\\0' a; printf '\\377'; } | "
      "{ ulimit -t 10 && IDNLIST check; }");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "idnlist: (standard input): invalid UTF-8 at line 1, byte 67108864\n");
}

}  // namespace
