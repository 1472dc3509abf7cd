// idnlist check through the real binary: what it finds in a name, what it leaves clean, and the
// lines it must take in bounded time and memory.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "tests/named_case.h"
#include "tests/scratch_folder.h"
#include "tests/shell_command.h"

namespace {

using idn::test::PrintTo;
using idn::test::SANITIZED;
using testing::HasSubstr;
using testing::StartsWith;

struct Outcome {
  int status;
  std::string out, err;
};

class IdnlistCheckCommand : public idn::test::ScratchFolderTest {
 protected:
  // Runs the shell script `script` in a UTF-8 locale, in which "IDNLIST" stands for the binary,
  // with `input` on standard input.
  Outcome shell(std::string script, const std::string& input = "") {
    for (std::size_t at; (at = script.find("IDNLIST")) != std::string::npos;) {
      script.replace(at, 7, std::string("'") + IDNLIST_PATH + "'");
    }
    const std::string in = file("stdin", input);
    const std::string out = path("stdout"), err = path("stderr");
    const std::string command = "export LC_ALL=C.UTF-8; { " + script + "; } < '" + in + "' > '" +
                                out + "' 2> '" + err + "'";
    return Outcome{idn::test::RunShellCommand(command), slurp(out), slurp(err)};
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
};

class IdnlistFlagged : public IdnlistCheckCommand,
                       public testing::WithParamInterface<FlaggedCase> {};

TEST_P(IdnlistFlagged, WarnsOncePerFindingAndHoldsTheNameBack) {
  const Outcome r = shell("IDNLIST check", std::string(GetParam().input) + "\n");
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
  EXPECT_EQ(r.err, "idnlist: (standard input): invalid UTF-8 at byte 67108864\n");
}

}  // namespace
