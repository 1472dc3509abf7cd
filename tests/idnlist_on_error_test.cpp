// --on-error through the real idnlist: what a failing line leaves in the output, in a list of
// names and in text, while every failure is still reported and the run fails.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/named_case.h"
#include "tests/scratch_folder.h"
#include "tests/shell_command.h"

namespace {

using idn::test::PrintTo;
using testing::HasSubstr;

struct OnErrorCase {
  const char* name;
  const char* args;
  const char* in;
  const char* out;
};

// Two failing lines (the second and the fourth), around and between names that convert; the text
// lines end in CR LF, which an empty line in place of one keeps.
constexpr const char* LIST = "bücher.de\nxn--a!b.de\nok.de\nxn--zz!.de\nmünchen.de\n";
constexpr const char* TEXT = "a xn--bcher-kva.de b\r\nc xn--zz.de d\r\nok\r\ne xn--99.de\r\nf\r\n";
// Tables whose second field fails on rows 2 and 4: quoted in CSV, and bare; row 3 is too short to
// have the field, and converts nothing; the last field of row 5 converts; in CSV, row 6's quoted
// field holds a line break, which fails too.
constexpr const char* CSV =
    "1,\"xn--bcher-kva.de\",a\r\n2,\"xn--a!b.de\",b\r\n3\r\n4,xn--zz!.de,\"c,d\"\r\n"
    "5,\"xn--mnchen-3ya.de\"\r\n6,\"a\nb.de\",x\r\n";
constexpr const char* TSV =
    "1\txn--bcher-kva.de\ta\n2\txn--a!b.de\tb\n3\n4\txn--zz!.de\tc,d\n5\txn--mnchen-3ya.de\n";

const OnErrorCase CASES[] = {
    {"ListStop", "decode --on-error=stop", LIST, "bücher.de\n"},
    {"ListKeep", "decode --on-error=keep", LIST,
     "bücher.de\nxn--a!b.de\nok.de\nxn--zz!.de\nmünchen.de\n"},
    {"ListEmpty", "decode --on-error=empty", LIST, "bücher.de\n\nok.de\n\nmünchen.de\n"},
    {"ListSkip", "decode --on-error=skip", LIST, "bücher.de\nok.de\nmünchen.de\n"},
    // -k has always left a failing line of a list out.
    {"ListKeepGoing", "decode -k", LIST, "bücher.de\nok.de\nmünchen.de\n"},
    {"ListLastAsked", "decode --on-error=empty -k", LIST, "bücher.de\nok.de\nmünchen.de\n"},
    {"TextStop", "decode -t --on-error=stop", TEXT, "a bücher.de b\r\n"},
    {"TextKeep", "decode -t --on-error=keep", TEXT,
     "a bücher.de b\r\nc xn--zz.de d\r\nok\r\ne xn--99.de\r\nf\r\n"},
    {"TextEmpty", "decode -t --on-error=empty", TEXT, "a bücher.de b\r\n\r\nok\r\n\r\nf\r\n"},
    {"TextSkip", "decode -t --on-error=skip", TEXT, "a bücher.de b\r\nok\r\nf\r\n"},
    {"TextKeepGoing", "decode -t -k", TEXT,
     "a bücher.de b\r\nc xn--zz.de d\r\nok\r\ne xn--99.de\r\nf\r\n"},
    // A failing field: the row stays a row of the table, with the field emptied inside its
    // quotes, or goes whole.
    {"CsvStop", "decode --csv --field=2 --on-error=stop", CSV, "1,\"bücher.de\",a\r\n"},
    {"CsvKeep", "decode --csv --field=2 --on-error=keep", CSV,
     "1,\"bücher.de\",a\r\n2,\"xn--a!b.de\",b\r\n3\r\n4,xn--zz!.de,\"c,d\"\r\n5,\"münchen.de\"\r\n"
     "6,\"a\nb.de\",x\r\n"},
    {"CsvEmpty", "decode --csv --field=2 --on-error=empty", CSV,
     "1,\"bücher.de\",a\r\n2,\"\",b\r\n3\r\n4,,\"c,d\"\r\n5,\"münchen.de\"\r\n6,\"\",x\r\n"},
    {"CsvSkip", "decode --csv --field=2 --on-error=skip", CSV,
     "1,\"bücher.de\",a\r\n3\r\n5,\"münchen.de\"\r\n"},
    {"CsvKeepGoing", "decode --csv --field=2 -k", CSV,
     "1,\"bücher.de\",a\r\n2,\"xn--a!b.de\",b\r\n3\r\n4,xn--zz!.de,\"c,d\"\r\n5,\"münchen.de\"\r\n"
     "6,\"a\nb.de\",x\r\n"},
    {"TsvStop", "decode --tsv --field=2 --on-error=stop", TSV, "1\tbücher.de\ta\n"},
    {"TsvKeep", "decode --tsv --field=2 --on-error=keep", TSV,
     "1\tbücher.de\ta\n2\txn--a!b.de\tb\n3\n4\txn--zz!.de\tc,d\n5\tmünchen.de\n"},
    {"TsvEmpty", "decode --tsv --field=2 --on-error=empty", TSV,
     "1\tbücher.de\ta\n2\t\tb\n3\n4\t\tc,d\n5\tmünchen.de\n"},
    {"TsvSkip", "decode --tsv --field=2 --on-error=skip", TSV,
     "1\tbücher.de\ta\n3\n5\tmünchen.de\n"},
};

// Windows's cmd takes no variables before a command, and its code page, not a locale, decides.
#ifdef _WIN32
const std::string UTF8_LOCALE;
#else
const std::string UTF8_LOCALE = "LC_ALL=C.UTF-8 ";
#endif

class IdnlistOnError : public idn::test::ScratchFolderTest,
                       public testing::WithParamInterface<OnErrorCase> {};

TEST_P(IdnlistOnError, LeavesWhatItSaysAndReportsEveryFailure) {
  const OnErrorCase& c = GetParam();
  const std::string in = file("stdin", c.in);
  const std::string out = (dir / "stdout").string(), err = (dir / "stderr").string();
  const int status =
      idn::test::RunShellCommand(UTF8_LOCALE + "'" + std::string(IDNLIST_PATH) + "' " + c.args +
                                 " < '" + in + "' > '" + out + "' 2> '" + err + "'");
  EXPECT_EQ(status, 1);
  EXPECT_EQ(slurp(out), c.out);
  const std::string messages = slurp(err);
  EXPECT_THAT(messages, HasSubstr(":2"));
  if (std::string(c.name).find("Stop") == std::string::npos) {
    EXPECT_THAT(messages, HasSubstr(":4"));
  }
}

INSTANTIATE_TEST_SUITE_P(Values, IdnlistOnError, testing::ValuesIn(CASES),
                         testing::PrintToStringParamName());

class IdnlistOnErrorArguments : public idn::test::ScratchFolderTest {};

TEST_F(IdnlistOnErrorArguments, RefusesWhatItCannotDo) {
  const struct {
    const char* args;
    const char* message;
  } refusals[] = {
      {"encode --on-error=ignore",
       "unknown --on-error value 'ignore' (use stop, keep, empty or skip)"},
      {"encode --zone --on-error=skip", "--on-error=empty and skip are for lists and --text"},
      {"encode --zone --on-error=empty", "--on-error=empty and skip are for lists and --text"},
  };
  for (const auto& refusal : refusals) {
    const std::string in = file("stdin", "a.de\n"), err = path("stderr");
    const int status = idn::test::RunShellCommand(
        "'" + std::string(IDNLIST_PATH) + "' " + refusal.args + " < '" + in + "' 2> '" + err + "'");
    EXPECT_EQ(status, 2) << refusal.args;
    EXPECT_THAT(slurp(err), HasSubstr(refusal.message)) << refusal.args;
  }
}

}  // namespace
