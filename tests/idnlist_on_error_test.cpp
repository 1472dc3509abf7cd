// --on-error through the real idnlist: what a failing line leaves in the output, in a list of
// names and in text, while every failure is still reported and the run fails.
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
  const char* out;
};

// Two failing lines (the second and the fourth), around and between names that convert; the text
// lines end in CR LF, which an empty line in place of one keeps.
constexpr const char* LIST = "bücher.de\nxn--a!b.de\nok.de\nxn--zz!.de\nmünchen.de\n";
constexpr const char* TEXT = "a xn--bcher-kva.de b\r\nc xn--zz.de d\r\nok\r\ne xn--99.de\r\nf\r\n";

const OnErrorCase CASES[] = {
    {"ListStop", "decode --on-error=stop", "bücher.de\n"},
    {"ListKeep", "decode --on-error=keep", "bücher.de\nxn--a!b.de\nok.de\nxn--zz!.de\nmünchen.de\n"},
    {"ListEmpty", "decode --on-error=empty", "bücher.de\n\nok.de\n\nmünchen.de\n"},
    {"ListSkip", "decode --on-error=skip", "bücher.de\nok.de\nmünchen.de\n"},
    // -k has always left a failing line of a list out.
    {"ListKeepGoing", "decode -k", "bücher.de\nok.de\nmünchen.de\n"},
    {"ListLastAsked", "decode --on-error=empty -k", "bücher.de\nok.de\nmünchen.de\n"},
    {"TextStop", "decode -t --on-error=stop", "a bücher.de b\r\n"},
    {"TextKeep", "decode -t --on-error=keep", "a bücher.de b\r\nc xn--zz.de d\r\nok\r\ne xn--99.de\r\nf\r\n"},
    {"TextEmpty", "decode -t --on-error=empty", "a bücher.de b\r\n\r\nok\r\n\r\nf\r\n"},
    {"TextSkip", "decode -t --on-error=skip", "a bücher.de b\r\nok\r\nf\r\n"},
    {"TextKeepGoing", "decode -t -k", "a bücher.de b\r\nc xn--zz.de d\r\nok\r\ne xn--99.de\r\nf\r\n"},
};

class IdnlistOnError : public idn::test::IdnlistRunTest,
                       public testing::WithParamInterface<OnErrorCase> {};

TEST_P(IdnlistOnError, LeavesWhatItSaysAndReportsEveryFailure) {
  const OnErrorCase& c = GetParam();
  const bool text = std::string(c.args).find("-t") != std::string::npos;
  const idn::test::IdnlistOutcome r = run(c.args, text ? TEXT : LIST);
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
