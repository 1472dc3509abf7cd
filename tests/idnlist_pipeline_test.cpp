// The real idnlist as the last stage of a pipeline: answers while its input is still open,
// messages in their place, a small address space, a line larger than memory.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/named_case.h"
#include "tests/scratch_folder.h"
#include "tests/shell_command.h"

namespace {

using idn::test::PrintTo;
using idn::test::SANITIZED;
using testing::HasSubstr;
using testing::StartsWith;

namespace fs = std::filesystem;

struct Outcome {
  int status;
  std::string out, err;
};

std::string repeat(const std::string& text, std::size_t times) {
  std::string all;
  all.reserve(text.size() * times);
  for (std::size_t j = 0; j < times; ++j) all += text;
  return all;
}

class IdnlistPipeline : public idn::test::ScratchFolderTest {
 protected:
  // Runs the shell script `script`, in which "IDNLIST" stands for the binary; its standard
  // output and error go to files unless the script sends them elsewhere itself.
  Outcome shell(std::string script) {
    for (std::size_t at; (at = script.find("IDNLIST")) != std::string::npos;) {
      script.replace(at, 7, std::string("'") + IDNLIST_PATH + "'");
    }
    const fs::path out = dir / "stdout", err = dir / "stderr";
    const std::string command =
        "{ " + script + "; } > '" + out.string() + "' 2> '" + err.string() + "' < /dev/null";
    return Outcome{idn::test::RunShellCommand(command), slurp(out), slurp(err)};
  }
};

// A program that writes a name and waits for its answer before it writes the next (a
// co-process) once never got one: idnlist held lines read from a pipe until a chunk was full.
TEST_F(IdnlistPipeline, AnswersEachLineWhileTheInputStaysOpen) {
  int toChild[2], fromChild[2];
  ASSERT_EQ(::pipe(toChild), 0);
  ASSERT_EQ(::pipe(fromChild), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::dup2(toChild[0], STDIN_FILENO);
    ::dup2(fromChild[1], STDOUT_FILENO);
    for (int fd : {toChild[0], toChild[1], fromChild[0], fromChild[1]}) ::close(fd);
    ::execl(IDNLIST_PATH, IDNLIST_PATH, "encode", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(toChild[0]);
  ::close(fromChild[1]);
  const auto answer = [&](const std::string& name) {
    EXPECT_EQ(::write(toChild[1], name.data(), name.size()), static_cast<ssize_t>(name.size()));
    std::string got;
    char buffer[256];
    pollfd ready{fromChild[0], POLLIN, 0};
    while (got.find('\n') == std::string::npos && ::poll(&ready, 1, 10'000) == 1) {
      const ssize_t n = ::read(fromChild[0], buffer, sizeof buffer);
      if (n <= 0) break;
      got.append(buffer, static_cast<std::size_t>(n));
    }
    return got;
  };
  EXPECT_EQ(answer("münchen.de\n"), "xn--mnchen-3ya.de\n");
  EXPECT_EQ(answer("例子.测试\r\n"), "xn--fsqu00a.xn--0zwm56d\n");
  ::close(toChild[1]);
  ::close(fromChild[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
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

struct BadBytesCase {
  const char* name;
  const char* args;
  std::string input, out;
  const char* where;
};

const BadBytesCase BAD_BYTES[] = {
    {"InAName", "encode", "b\xC3\xBC.de\nx\xFFy\n", "xn--b-eha.de\n", ": invalid UTF-8 at byte 8"},
    {"InALabelDecodingCopies", "decode", "xn--b-eha.de\nx\xC0\xAF.de\n", "b\xC3\xBC.de\n",
     ": invalid UTF-8 at byte 14"},
    {"CutOffByTheEnd", "decode", "a\n\xE2\x82", "a\n",
     ": file ends inside a UTF-8 character (byte 2)"},
    {"AfterAByteOrderMark", "encode",
     "\xEF\xBB\xBF"
     "a\n\xED\xA0\x80\n",
     "a\n", ": invalid UTF-8 at byte 5"},
    {"BetweenNamesInText", "encode --text", "see a.de\nand \xFF b.de\n", "see a.de\n",
     ": invalid UTF-8 at byte 13"},
    {"InAStandardName", "encode --uts46", "a.de\n\xF5\n", "a.de\n", ": invalid UTF-8 at byte 5"},
};

class IdnlistBadBytes : public IdnlistPipeline, public testing::WithParamInterface<BadBytesCase> {};

// A UTF-8 list is not checked ahead of its conversion, only where a line fails or text is
// copied: the file's fault is still named at its first bad byte, after the lines before it.
TEST_P(IdnlistBadBytes, AreNamedAtTheFirstOneAfterTheLinesBefore) {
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
