// The real idnlist as the last stage of a pipeline: answers while its input is still open,
// messages in their place, a small address space, a line larger than memory.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/idnlist_run.h"
#include "tests/named_case.h"
#include "tests/shell_command.h"
#include "tests/test_strings.h"

namespace {

using idn::test::IDNLIST_HAS_ICU;
using idn::test::PrintTo;
using idn::test::repeat;
using idn::test::SANITIZED;
using testing::HasSubstr;
using testing::StartsWith;

using Outcome = idn::test::IdnlistOutcome;
using IdnlistPipeline = idn::test::IdnlistRunTest;

// The first CPU this process may run on, or -1 if it may run on one alone.
int firstOfSeveralCpus() {
  cpu_set_t allowed;
  if (::sched_getaffinity(0, sizeof allowed, &allowed) != 0 || CPU_COUNT(&allowed) < 2) return -1;
  int first = 0;
  while (!CPU_ISSET(first, &allowed)) ++first;
  return first;
}

// idnlist as a co-process: a program writes to it and reads its answer while the pipe to it
// stays open.
class CoProcess {
 public:
  explicit CoProcess(const char* command, const char* option = nullptr) {
    int toChild[2], fromChild[2], errors[2];
    if (::pipe(toChild) != 0 || ::pipe(fromChild) != 0 || ::pipe(errors) != 0) return;
    child = ::fork();
    if (child == 0) {
      ::dup2(toChild[0], STDIN_FILENO);
      ::dup2(fromChild[1], STDOUT_FILENO);
      ::dup2(errors[1], STDERR_FILENO);
      for (int fd : {toChild[0], toChild[1], fromChild[0], fromChild[1], errors[0], errors[1]}) {
        ::close(fd);
      }
      ::execl(IDNLIST_PATH, IDNLIST_PATH, command, option, static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(toChild[0]);
    ::close(fromChild[1]);
    ::close(errors[1]);
    input = toChild[1];
    output = fromChild[0];
    messages = errors[0];
  }

  void send(const std::string& text) {
    EXPECT_EQ(::write(input, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  }

  // Sends `text` and reads what comes back until it holds `until` (10 s at most).
  std::string answer(const std::string& text, const std::string& until = "\n") {
    send(text);
    return readUntil(output, until);
  }

  // Closes idnlist's input; returns its exit status (-1 if it did not exit by itself) and sets
  // `err` to what it wrote on standard error. Output not yet read is read and dropped.
  int finish(std::string& err) {
    ::close(input);
    readUntil(output, "");
    ::close(output);
    err = readUntil(messages, "");
    ::close(messages);
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  // Until `until` arrives, or for an empty one until the end.
  static std::string readUntil(int fd, const std::string& until) {
    std::string got;
    char buffer[256];
    pollfd ready{fd, POLLIN, 0};
    while ((until.empty() || got.find(until) == std::string::npos) &&
           ::poll(&ready, 1, 10'000) == 1) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n <= 0) break;
      got.append(buffer, static_cast<std::size_t>(n));
    }
    return got;
  }

  pid_t child = -1;
  int input = -1, output = -1, messages = -1;
};

// A program that writes a name and waits for its answer before it writes the next (a
// co-process) once never got one: idnlist held lines read from a pipe until a chunk was full.
TEST_F(IdnlistPipeline, AnswersEachLineWhileTheInputStaysOpen) {
  CoProcess idnlist("encode");
  EXPECT_EQ(idnlist.answer("münchen.de\n"), "xn--mnchen-3ya.de\n");
  EXPECT_EQ(idnlist.answer("例子.测试\r\n"), "xn--fsqu00a.xn--0zwm56d\n");
  std::string err;
  EXPECT_EQ(idnlist.finish(err), 0);
  EXPECT_EQ(err, "");
}

// A line ended by CR alone waited for the next byte, which could be its LF; after a pause the
// CR ends it. An LF that then comes belongs to it: no line of its own, nor a line counted.
TEST_F(IdnlistPipeline, AnswersALineEndedByCrAloneOnceInputPauses) {
  CoProcess lines("decode");
  EXPECT_EQ(lines.answer("xn--mnchen-3ya.de\r"), "münchen.de\n");
  EXPECT_EQ(lines.answer("\nxn--fsqu00a.xn--0zwm56d\r"), "例子.测试\n");
  lines.send("\nxn--a!\r\n");
  std::string err;
  EXPECT_EQ(lines.finish(err), 1);
  EXPECT_EQ(err, "idnlist: (standard input):3: invalid digit character '!' in \"xn--a!\"\n");

  CoProcess text("encode", "--text");
  EXPECT_EQ(text.answer("a bücher.de\r", "\r"), "a xn--bcher-kva.de\r");
  EXPECT_EQ(text.answer("\nb пример.рф\r", "\r"), "\nb xn--e1afmkfd.xn--p1ai\r");
  EXPECT_EQ(text.answer("\n", "\n"), "\n");
  EXPECT_EQ(text.finish(err), 0);
  EXPECT_EQ(err, "");
}

// A zone file is text too: the LF of a CR LF split by a pause was lost; and a CR inside
// parentheses must not end what goes to be converted, or the entry would be cut in two.
TEST_F(IdnlistPipeline, ZoneEntriesEndedByCrAreAnsweredWholeOnceInputPauses) {
  CoProcess zone("encode", "--zone");
  EXPECT_EQ(zone.answer("a CNAME ü\r", "\r"), "a CNAME xn--tda\r");
  zone.send("\nb ( CNAME\r");
  EXPECT_EQ(zone.answer("\n ü )\r", " )\r"), "\nb ( CNAME\r\n xn--tda )\r");
  EXPECT_EQ(zone.answer("\n", "\n"), "\n");
  std::string err;
  EXPECT_EQ(zone.finish(err), 0);
  EXPECT_EQ(err, "");
}

// With --keep-going a failing line's message came after the names of the lines that followed
// it, up to a chunk of them; with both streams in one file it must stand where its line stands.
TEST_F(IdnlistPipeline, KeepGoingMessagesStandWhereTheirLinesStand) {
  std::string list;
  std::string expected;
  for (int j = 0; j < 3000; ++j) {
    if (j == 1000 || j == 2999) {
      list += "xn--a!\n";
      expected += "idnlist: " + (dir / "list.txt").string() + ":" + std::to_string(j + 1) +
                  ": invalid digit character '!' in \"xn--a!\"\n";
    } else {
      list += "xn--mnchen-3ya.de" + std::to_string(j) + "\n";
      expected += "münchen.de" + std::to_string(j) + "\n";
    }
  }
  const Outcome r = shell("IDNLIST decode -k '" + file("list.txt", list) + "' 2>&1");
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.out == expected) << "the messages are out of place";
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

// With SIGPIPE ignored (as a parent such as Python's subprocess may leave it), a reader that
// went away once left idnlist exiting 0, as if the whole list had been written.
TEST_F(IdnlistPipeline, ReaderGoneWithSigpipeIgnoredIsAWriteFailure) {
  const std::string list = file("list.txt", repeat("münchen.de\n", 200'000));
  const std::string status = (dir / "status").string();
  const Outcome r = shell("trap '' PIPE; { IDNLIST encode '" + list + "'; echo $? > '" + status +
                          "'; } | head -1");
  EXPECT_EQ(r.out, "xn--mnchen-3ya.de\n");
  EXPECT_EQ(slurp(status), "2\n");
  EXPECT_EQ(r.err, "idnlist: cannot write the output: Broken pipe\n");
}

// An endless line had no bound but a failed allocation: `idnlist encode /dev/zero` grew to
// gigabytes. A line of names ends at a cap of 256 MB, wherever memory would run out. The limit
// only keeps a regression from taking the machine.
TEST_F(IdnlistPipeline, LineLongerThanTheCapSaysSoAndKeepsTheNamesBefore) {
  if (SANITIZED) GTEST_SKIP() << "a sanitized idnlist cannot run in a small address space";
  std::vector<std::string> commands = {"encode", "decode"};
  if (IDNLIST_HAS_ICU) commands.push_back("encode --uts46");
  for (const std::string& args : commands) {
    const Outcome r = shell(
        "{ printf 'xn--tda.de\\n\\303\\274.de\\n'; head -c 300000000 /dev/zero; } | "
        "{ ulimit -v 2000000 && IDNLIST " + args + "; }");
    EXPECT_EQ(r.status, 2) << args;
    EXPECT_THAT(r.out, StartsWith(args == "decode" ? "ü.de\n" : "xn--tda.de\n"));
    EXPECT_EQ(r.err,
              "idnlist: (standard input):3: the line is too long to hold in memory (256 MB read)\n")
        << args;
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

struct BadBytesCase {
  const char* name;
  const char* args;
  std::string input, out;
  const char* where;
  bool needsIcu = false;
};

const BadBytesCase BAD_BYTES[] = {
    {"InAName", "encode", "b\xC3\xBC.de\nx\xFFy\n", "xn--b-eha.de\n",
     ": invalid UTF-8 at line 2, byte 8"},
    {"InALabelDecodingCopies", "decode", "xn--b-eha.de\nx\xC0\xAF.de\n", "b\xC3\xBC.de\n",
     ": invalid UTF-8 at line 2, byte 14"},
    {"CutOffByTheEnd", "decode", "a\n\xE2\x82", "a\n",
     ": file ends inside a UTF-8 character (line 2, byte 2)"},
    {"AfterAByteOrderMark", "encode",
     "\xEF\xBB\xBF"
     "a\n\xED\xA0\x80\n",
     "a\n", ": invalid UTF-8 at line 2, byte 5"},
    {"BetweenNamesInText", "encode --text", "see a.de\nand \xFF b.de\n", "see a.de\n",
     ": invalid UTF-8 at line 2, byte 13"},
    {"InAStandardName", "encode --uts46", "a.de\n\xF5\n", "a.de\n",
     ": invalid UTF-8 at line 2, byte 5", /*needsIcu=*/true},
};

class IdnlistBadBytes : public IdnlistPipeline, public testing::WithParamInterface<BadBytesCase> {};

// A UTF-8 list is not checked ahead of its conversion, only where a line fails or text is
// copied: the file's fault is still named at its first bad byte, after the lines before it.
TEST_P(IdnlistBadBytes, AreNamedAtTheFirstOneAfterTheLinesBefore) {
  if (GetParam().needsIcu && !IDNLIST_HAS_ICU) GTEST_SKIP() << "idnlist built without ICU";
  const std::string path = file("list.txt", GetParam().input);
  const Outcome r = shell(std::string("IDNLIST ") + GetParam().args + " '" + path + "'");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, GetParam().out);
  EXPECT_EQ(r.err, "idnlist: " + path + GetParam().where + "\n");
}

INSTANTIATE_TEST_SUITE_P(Files, IdnlistBadBytes, testing::ValuesIn(BAD_BYTES),
                         testing::PrintToStringParamName());

struct MarkCase {
  const char* name;
  std::string input, output;
};

const MarkCase MARKS[] = {
    // Where files were joined with cat, each one's byte-order mark opens a line.
    {"OpeningALaterLine",
     "a.com\n\xEF\xBB\xBF"
     "b.com\n",
     "a.com\nb.com\n"},
    {"AfterWhiteSpace", " \xEF\xBB\xBF m\xC3\xBCnchen.de\n", "xn--mnchen-3ya.de\n"},
    {"AloneOnALine", "a\n\xEF\xBB\xBF\r\nc.de", "a\nc.de\n"},
    // Anywhere else it stays part of the name, as before.
    {"InsideAName", "b\xEF\xBB\xBF.com\n", "xn--b-7m0i.com\n"},
    {"EndingAName", "b.com\xEF\xBB\xBF\n", "b.xn--com-6z6s\n"},
};

class IdnlistByteOrderMark : public IdnlistPipeline,
                             public testing::WithParamInterface<MarkCase> {};

// A byte-order mark inside the text was taken as part of the name: b.com became xn--b-6m0i.com.
TEST_P(IdnlistByteOrderMark, OpeningALineIsDroppedLikeWhiteSpace) {
  const Outcome r = shell("IDNLIST encode '" + file("list.txt", GetParam().input) + "'");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, GetParam().output);
}

INSTANTIATE_TEST_SUITE_P(Marks, IdnlistByteOrderMark, testing::ValuesIn(MARKS),
                         testing::PrintToStringParamName());

}  // namespace
