// The real idnlist as the last stage of a pipeline: answers while its input is still open,
// messages in their place, a reader that goes away; and bad bytes and byte-order marks where
// the lines before them are already written.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "tests/idnlist_run.h"
#include "tests/named_case.h"
#include "tests/shell_command.h"
#include "tests/test_strings.h"

namespace {

using idn::test::IDNLIST_HAS_ICU;
using idn::test::PrintTo;
using idn::test::repeat;

using Outcome = idn::test::IdnlistOutcome;
using IdnlistPipeline = idn::test::IdnlistRunTest;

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

// With SIGPIPE ignored (as a parent such as Python's subprocess may leave it), a reader that
// went away once left idnlist exiting 0, as if the whole list had been written.
// A file that could not be read to its end lost the lines read before the error that were still
// in flight; and with unique, their names were weighed though never written, so that with -k the
// next file dropped them too.
TEST_F(IdnlistPipeline, ReadErrorKeepsTheLinesReadBefore) {
  if (idn::test::SANITIZED) GTEST_SKIP() << "the sanitizer's runtime must be loaded first";
  std::string names;
  for (int j = 0; j < 200000; ++j) {
    names += 'n';
    names += std::to_string(j);
    names += ".example\n";
  }
  const std::string first = file("first.txt", names);
  const std::string second = file("second.txt", names);
  std::string failing = "READ_FAILS_AFTER=1000000 LD_PRELOAD='";
  failing += READ_FAILURE_SHIM;
  failing += "' IDNLIST ";
  const std::string before = names.substr(0, names.rfind('\n', 1000000 - 1) + 1);
  const Outcome encoded = shell(failing + "encode '" + first + "'");
  EXPECT_EQ(encoded.status, 2);
  EXPECT_EQ(encoded.err, "idnlist: " + first + ": Input/output error\n");
  EXPECT_TRUE(encoded.out == before) << encoded.out.size() << " bytes, not " << before.size();
  const Outcome unique = shell(failing + "unique -k '" + first + "' '" + second + "'");
  EXPECT_EQ(unique.status, 2);
  EXPECT_TRUE(unique.out == names) << unique.out.size() << " bytes, not " << names.size();
}

TEST_F(IdnlistPipeline, ReaderGoneWithSigpipeIgnoredIsAWriteFailure) {
  const std::string list = file("list.txt", repeat("münchen.de\n", 200'000));
  const std::string status = (dir / "status").string();
  const Outcome r = shell("trap '' PIPE; { IDNLIST encode '" + list + "'; echo $? > '" + status +
                          "'; } | head -1");
  EXPECT_EQ(r.out, "xn--mnchen-3ya.de\n");
  EXPECT_EQ(slurp(status), "2\n");
  EXPECT_EQ(r.err, "idnlist: cannot write the output: Broken pipe\n");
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
