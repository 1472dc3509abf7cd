// --on-error through the real idnlist: what a failing line leaves in the output, in a list of
// names, in text and in a table's field, while every failure is still reported and the run fails.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/idnlist_run.h"
#include "tests/named_case.h"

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

class IdnlistOnError : public idn::test::IdnlistRunTest,
                       public testing::WithParamInterface<OnErrorCase> {};

TEST_P(IdnlistOnError, LeavesWhatItSaysAndReportsEveryFailure) {
  const OnErrorCase& c = GetParam();
  const idn::test::IdnlistOutcome r = run(c.args, c.in);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, c.out);
  EXPECT_THAT(r.err, HasSubstr(":2"));
  if (std::string(c.name).find("Stop") == std::string::npos) {
    EXPECT_THAT(r.err, HasSubstr(":4"));
  }
}

INSTANTIATE_TEST_SUITE_P(Values, IdnlistOnError, testing::ValuesIn(CASES),
                         testing::PrintToStringParamName());

using IdnlistOnErrorArguments = idn::test::IdnlistRunTest;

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
    const idn::test::IdnlistOutcome r = run(refusal.args, "a.de\n");
    EXPECT_EQ(r.status, 2) << refusal.args;
    EXPECT_THAT(r.err, HasSubstr(refusal.message)) << refusal.args;
  }
}

}  // namespace
