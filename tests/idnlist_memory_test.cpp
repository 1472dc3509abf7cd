// The real idnlist in a small address space: fewer workers where memory is short, whatever the
// CPUs; a set of names or a line larger than memory, or longer than the cap on a line (or a CSV
// row, open in a quote), named where it stands; and text, which needs no whole line, converted
// in pieces.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sched.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/idnlist_run.h"
#include "tests/shell_command.h"
#include "tests/test_strings.h"

namespace {

using idn::test::IDNLIST_HAS_ICU;
using idn::test::repeat;
using idn::test::SANITIZED;
using testing::HasSubstr;
using testing::StartsWith;

using Outcome = idn::test::IdnlistOutcome;
// The suite keeps the name it had among the pipeline's tests.
using IdnlistPipeline = idn::test::IdnlistRunTest;

// The first CPU this process may run on, or -1 if it may run on one alone.
int firstOfSeveralCpus() {
  cpu_set_t allowed;
  if (::sched_getaffinity(0, sizeof allowed, &allowed) != 0 || CPU_COUNT(&allowed) < 2) return -1;
  int first = 0;
  while (!CPU_ISSET(first, &allowed)) ++first;
  return first;
}

// A fresh thread for each chunk reserved a stack and an allocator arena apiece: a list of
// 10 MB failed with "Resource temporarily unavailable" under this limit.
TEST_F(IdnlistPipeline, ConvertsATenMegabyteListInASmallAddressSpace) {
  if (SANITIZED) GTEST_SKIP() << "a sanitized idnlist cannot run in a small address space";
  constexpr std::size_t LINES = 900'000;
  const std::string list = file("list.txt", repeat("münchen.de\n", LINES));
  const Outcome r = shell("ulimit -v 300000 && IDNLIST encode '" + list + "'");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(r.out == repeat("xn--mnchen-3ya.de\n", LINES)) << "output differs";
}

// Under a limit where one thread's stack still fit but then nothing else did, a pool of
// workers took the memory the calling thread needed: one short name failed with "out of memory"
// on several CPUs and converted on one. Any limit that suffices on one CPU must suffice on all.
TEST_F(IdnlistPipeline, FewerWorkersWhereMemoryIsShort) {
  if (SANITIZED) GTEST_SKIP() << "a sanitized idnlist cannot run in a small address space";
  const int first = firstOfSeveralCpus();
  if (first < 0) GTEST_SKIP() << "needs two CPUs or more";
  const auto convert = [this](std::size_t kilobytes, const std::string& pin) {
    return shell("ulimit -v " + std::to_string(kilobytes) + " && printf '\\303\\274.de\\n' | " +
                 pin + "IDNLIST encode");
  };
  // Just above the least that does, a locale file that now maps leaves too little even on one
  // CPU: the limit wanted is the start of a megabyte of limits under which one CPU suffices.
  const std::string oneCpu = "taskset -c " + std::to_string(first) + " ";
  constexpr std::size_t STEP = 128, STEPS_THAT_SUFFICE = 8;
  std::size_t enough = 16 * 1024, sufficed = 0;
  for (; sufficed < STEPS_THAT_SUFFICE && enough < 1024 * 1024; enough += STEP) {
    sufficed = convert(enough, oneCpu).status == 0 ? sufficed + 1 : 0;
  }
  ASSERT_LT(enough, 1024u * 1024) << "idnlist did not run on one CPU under 1 GB";
  enough -= STEPS_THAT_SUFFICE * STEP;
  // Each thread's stack is a megabyte: the band where one more fits but leaves too little
  // lies within a few of them.
  for (std::size_t kilobytes = enough; kilobytes < enough + 8 * 1024; kilobytes += STEP) {
    const Outcome r = convert(kilobytes, "");
    ASSERT_EQ(r.status, 0) << "under ulimit -v " << kilobytes << ": " << r.err;
    ASSERT_EQ(r.out, "xn--tda.de\n");
  }
}

// A worker's chunks were reckoned at a megabyte, but a chunk in flight takes two or three (its
// text, its output, what the converter holds): a list of 9 MB that converted in 48 MB on one CPU
// failed half-way with "out of memory" up to 96 MB on 15 CPUs. Whatever limit suffices on one CPU
// must suffice on all, for a whole list too.
TEST_F(IdnlistPipeline, FewerWorkersWhereMemoryIsShortForAWholeList) {
  if (SANITIZED) GTEST_SKIP() << "a sanitized idnlist cannot run in a small address space";
  const int first = firstOfSeveralCpus();
  if (first < 0) GTEST_SKIP() << "needs two CPUs or more";
  std::string names;
  for (int j = 0; j < 500'000; ++j) names += "bücher" + std::to_string(j) + ".de\n";
  const std::string list = file("list.txt", names);
  std::vector<std::string> commands = {"encode", "encode -t"};
  if (IDNLIST_HAS_ICU) commands.insert(commands.end(), {"encode --uts46", "check"});
  for (const std::string& args : commands) {
    const auto convert = [&](std::size_t megabytes, const std::string& pin) {
      return shell("ulimit -v " + std::to_string(megabytes * 1024) + " && " + pin + "IDNLIST " +
                   args + " '" + list + "'");
    };
    const std::string oneCpu = "taskset -c " + std::to_string(first) + " ";
    std::size_t enough = 32;
    Outcome alone = convert(enough, oneCpu);
    for (; alone.status != 0 && enough < 1024; alone = convert(enough, oneCpu)) enough += 4;
    ASSERT_EQ(alone.status, 0) << args << " did not run on one CPU under 1 GB: " << alone.err;
    for (std::size_t megabytes = enough; megabytes <= enough + 48; megabytes += 8) {
      const Outcome r = convert(megabytes, "");
      ASSERT_EQ(r.status, 0) << args << " under ulimit -v of " << megabytes << " MB: " << r.err;
      ASSERT_TRUE(r.out == alone.out) << args << ": output differs";
    }
  }
}

// A record repeats its file's name: short names in a file with a long path took a chunk's
// records to many times its text, and a list whose records were written in 52 MB on one CPU
// failed with "out of memory" above 160 MB on 15.
TEST_F(IdnlistPipeline, RecordsOfAFileWithALongNameFitWhereTheyDoOnOneCpu) {
  if (SANITIZED) GTEST_SKIP() << "a sanitized idnlist cannot run in a small address space";
  const int first = firstOfSeveralCpus();
  if (first < 0) GTEST_SKIP() << "needs two CPUs or more";
  const std::string list =
      file(std::string(200, 'n') + ".txt", repeat("b\303\274.de\n", 1'000'000));
  const auto convert = [&](std::size_t megabytes, const std::string& pin) {
    return shell("ulimit -v " + std::to_string(megabytes * 1024) + " && " + pin +
                 "IDNLIST encode --format=jsonl '" + list + "' > /dev/null");
  };
  const std::string oneCpu = "taskset -c " + std::to_string(first) + " ";
  std::size_t enough = 32;
  Outcome alone = convert(enough, oneCpu);
  for (; alone.status != 0 && enough < 1024; alone = convert(enough, oneCpu)) enough += 4;
  ASSERT_EQ(alone.status, 0) << "did not run on one CPU under 1 GB: " << alone.err;
  for (std::size_t megabytes = enough; megabytes <= enough + 48; megabytes += 8) {
    const Outcome r = convert(megabytes, "");
    ASSERT_EQ(r.status, 0) << "under ulimit -v of " << megabytes << " MB: " << r.err;
  }
}

// When unique's set of names outgrew the memory there is on several CPUs, the chunks still in
// flight were written to it once more on the way out, failed again, and the run ended in
// "std::bad_alloc" and no place.
TEST_F(IdnlistPipeline, NameSetLargerThanMemorySaysWhere) {
  if (SANITIZED) GTEST_SKIP() << "a sanitized idnlist cannot run in a small address space";
  std::string names;
  for (int j = 0; j < 2'000'000; ++j) names += "bücher" + std::to_string(j) + ".de\n";
  const std::string list = file("list.txt", names);
  for (std::size_t megabytes = 60; megabytes <= 140; megabytes += 20) {
    const Outcome r = shell("ulimit -v " + std::to_string(megabytes * 1024) + " && IDNLIST unique '" +
                            list + "' > /dev/null");
    if (r.status == 0) continue;
    EXPECT_EQ(r.status, 2) << megabytes << " MB";
    EXPECT_THAT(r.err, StartsWith("idnlist: " + list + ":")) << megabytes << " MB";
    EXPECT_THAT(r.err, HasSubstr(": out of memory\n")) << megabytes << " MB";
  }
}

// A line larger than the memory there is once ended in "std::bad_alloc" and no place.
TEST_F(IdnlistPipeline, LineLargerThanMemorySaysWhereAndKeepsTheNamesBefore) {
  if (SANITIZED) GTEST_SKIP() << "a sanitized idnlist cannot run in a small address space";
  const Outcome r = shell(
      "{ printf 'm\\303\\274nchen.de\\n'; head -c 400000000 /dev/zero; } | "
      "{ ulimit -v 300000 && IDNLIST encode; }");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "xn--mnchen-3ya.de\n");
  EXPECT_THAT(r.err,
              StartsWith("idnlist: (standard input):2: the line is too long to hold in memory ("));
  EXPECT_THAT(r.err, HasSubstr(" MB read)\n"));
}

// An endless line had no bound but a failed allocation: `idnlist encode /dev/zero` grew to
// gigabytes. A line of names ends at a cap of 256 MB, wherever memory would run out. The limit
// only keeps a regression from taking the machine. A CSV row goes on over lines only inside a
// quote: one left open up to the cap is named by the field that quote opens (it was called a
// line too long).
TEST_F(IdnlistPipeline, LineLongerThanTheCapSaysSoAndKeepsTheNamesBefore) {
  if (SANITIZED) GTEST_SKIP() << "a sanitized idnlist cannot run in a small address space";
  const std::string names =
      "{ printf 'xn--tda.de\\n\\303\\274.de\\n'; head -c 300000000 /dev/zero; }";
  const std::string tooLong =
      "idnlist: (standard input):3: the line is too long to hold in memory (256 MB read)\n";
  struct Case {
    std::string input, args, out, err;
  };
  std::vector<Case> cases = {
      {names, "encode", "xn--tda.de\n", tooLong},
      {names, "decode", "ü.de\n", tooLong},
      {"{ printf 'a,b\\303\\274cher.de\\n1,x,\"y\\n'; "
       "yes '2,b\\303\\274cher.de' | head -c 300000000; }",
       "encode --csv --field=2", "a,xn--bcher-kva.de\n",
       "idnlist: (standard input):2: the opening quote of field 3 is not closed within 256 MB\n"},
  };
  if (IDNLIST_HAS_ICU) cases.push_back({names, "encode --uts46", "xn--tda.de\n", tooLong});
  for (const Case& c : cases) {
    const Outcome r = shell(c.input + " | { ulimit -v 2000000 && IDNLIST " + c.args + "; }");
    EXPECT_EQ(r.status, 2) << c.args;
    EXPECT_THAT(r.out, StartsWith(c.out)) << c.args;
    EXPECT_EQ(r.err, c.err) << c.args;
  }
}

// Text needs no whole line: one of 400 MB without a line break converts in pieces cut between
// names, in a quarter of its size.
TEST_F(IdnlistPipeline, TextModeConvertsAnEndlessLineInPieces) {
  if (SANITIZED) GTEST_SKIP() << "a sanitized idnlist cannot run in a small address space";
  const std::string status = (dir / "status").string();
  const Outcome r = shell(
      "{ printf '\\303\\274.de '; head -c 200000000 /dev/zero; printf ' xn--tda.de,b\\303\\274cher.de ';"
      "  head -c 200000000 /dev/zero; printf ' \\303\\274.de\\n'; } | "
      "{ ulimit -v 100000 && IDNLIST encode -t; echo $? > '" + status + "'; } | tr -d '\\000'");
  EXPECT_EQ(slurp(status), "0\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, "xn--tda.de  xn--tda.de,xn--bcher-kva.de  xn--tda.de\n");
}

}  // namespace
