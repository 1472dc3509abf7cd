// Runs the real idnlist binary, as a script or pipeline would.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/named_case.h"
#include "tests/scratch_folder.h"

namespace {

using idn::test::PrintTo;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

namespace fs = std::filesystem;

struct Outcome {
  int status;
  std::string out, err;
};

class Idnlist : public idn::test::ScratchFolderTest {
 protected:
  // Runs `idnlist ARGS` through the shell with `input` on standard input; `tail` may redirect
  // or pipe standard output elsewhere.
  Outcome run(const std::string& args, const std::string& input = "",
              const std::string& tail = "") {
    const std::string in = file("stdin", input);
    const fs::path out = dir / "stdout", err = dir / "stderr";
    const std::string command = std::string("'") + IDNLIST_PATH + "' " + args + " < '" + in +
                                "' 2> '" + err.string() + "'" +
                                (tail.empty() ? " > '" + out.string() + "'" : " " + tail);
    const int raw = std::system(command.c_str());
    return Outcome{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(out), slurp(err)};
  }
};

TEST_F(Idnlist, EncodesAndDecodesStandardInput) {
  const Outcome encoded = run("encode", "münchen.de\n例子.测试\n😀.com\n");
  EXPECT_EQ(encoded.status, 0);
  EXPECT_EQ(encoded.out, "xn--mnchen-3ya.de\nxn--fsqu00a.xn--0zwm56d\nxn--e28h.com\n");
  EXPECT_EQ(encoded.err, "");

  const Outcome decoded = run("decode", encoded.out);
  EXPECT_EQ(decoded.status, 0);
  EXPECT_EQ(decoded.out, "münchen.de\n例子.测试\n😀.com\n");
}

TEST_F(Idnlist, FirstBadLineStopsWithItsNumberAndKeepsTheOutputBefore) {
  const Outcome r = run("decode", "xn--mnchen-3ya.de\n\nxn--a!b.de\nxn--caf-dma.fr\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "münchen.de\n");
  EXPECT_EQ(r.err, "idnlist: (standard input):3: invalid digit character '!' in \"xn--a!b.de\"\n");
}

struct MessageCase {
  const char* name;
  const char* command;
  const char* input;
  const char* err;
};

const MessageCase MESSAGES[] = {
    // Messages once named the first half of the surrogate pair, U+D83D.
    {"NamesTheWholeCharacter", "decode", "xn--\U0001F600\n",
     "idnlist: (standard input):1: invalid digit character U+1F600 in \"xn--\U0001F600\"\n"},
    // The second label's overflow was once reported over the first label's fault.
    {"NamesTheFirstFailingLabel", "decode", "xn--ib9b.xn--99999999999\n",
     "idnlist: (standard input):1: holds a lone surrogate U+D800, which is not text in "
     "\"xn--ib9b.xn--99999999999\"\n"},
};

class IdnlistMessage : public Idnlist, public testing::WithParamInterface<MessageCase> {};

TEST_P(IdnlistMessage, SaysWhatIsWrongWithTheLine) {
  const Outcome r = run(GetParam().command, GetParam().input);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, GetParam().err);
}

INSTANTIATE_TEST_SUITE_P(Lines, IdnlistMessage, testing::ValuesIn(MESSAGES),
                         testing::PrintToStringParamName());

TEST_F(Idnlist, BadBytesAfterTheStoppingLineAreNotReported) {
  // The reader runs ahead of the writer; it once reported bad bytes far past the line that had
  // already ended the conversion, and exited 2 instead of 1.
  std::string list = "xn--9\n";
  for (int j = 0; j < 20000; ++j) list += "xn--mnchen-3ya.de\n";
  const Outcome r = run("decode '" + file("list.txt", list + "\xFF\n") + "'");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_THAT(r.err, Not(HasSubstr("invalid UTF-8")));
}

TEST_F(Idnlist, KeepGoingReportsEveryBadLineInEveryFile) {
  const std::string first = file("first.txt", "xn--9\nxn--caf-dma.fr\n");
  const std::string second = file("second.txt", "b\nxn--a!\n");
  const Outcome r = run("decode --keep-going '" + first + "' '" + second + "'");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "café.fr\nb\n");
  EXPECT_EQ(r.err, "idnlist: " + first +
                       ":1: invalid input: the label ends inside a number in \"xn--9\"\n"
                       "idnlist: " +
                       second + ":2: invalid digit character '!' in \"xn--a!\"\n");
}

TEST_F(Idnlist, ReadsByteOrderMarkedFilesAndDashAsStandardInput) {
  const std::string utf16 = file("utf16.txt", std::string("\xFF\xFE"
                                                          "a\0\xFC\0\n\0",
                                                          8));
  const Outcome r = run("encode '" + utf16 + "' -", "café.fr");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "xn--a-eha\nxn--caf-dma.fr\n");
}

TEST_F(Idnlist, InvalidBytesKeepTheLinesBeforeAndNameTheOffset) {
  const std::string bad = file("bad.txt", "münchen.de\nx\xFFy\n");
  const Outcome r = run("encode '" + bad + "'");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "xn--mnchen-3ya.de\n");
  EXPECT_THAT(r.err, HasSubstr(bad));
  EXPECT_THAT(r.err, HasSubstr("byte 13"));
}

TEST_F(Idnlist, LongBadLineIsShortenedInTheMessage) {
  const Outcome r = run("decode", "xn--" + std::string(200, 'a') + "!\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_THAT(r.err, HasSubstr("in \"xn--aaaa"));
  EXPECT_THAT(r.err, HasSubstr("...\"\n"));
  EXPECT_LT(r.err.size(), 200u);
}

struct UsageCase {
  const char* name;
  const char* args;
  int status;
  const char* errStart;
};

const UsageCase USAGE_CASES[] = {
    {"NoCommand", "", 2, "idnlist: missing command\nUsage:"},
    {"UnknownCommand", "convert", 2, "idnlist: unknown command 'convert'"},
    {"UnknownOption", "encode -x", 2, "idnlist: unknown option '-x'"},
    {"MissingFile", "encode /nonexistent/names.txt", 2,
     "idnlist: /nonexistent/names.txt: No such file or directory"},
    {"Directory", "encode /", 2, "idnlist: /:"},
};

class IdnlistUsage : public Idnlist, public testing::WithParamInterface<UsageCase> {};

TEST_P(IdnlistUsage, FailsWithStatusTwoAndSaysWhy) {
  const Outcome r = run(GetParam().args);
  EXPECT_EQ(r.status, GetParam().status);
  EXPECT_THAT(r.err, StartsWith(GetParam().errStart));
}

INSTANTIATE_TEST_SUITE_P(Errors, IdnlistUsage, testing::ValuesIn(USAGE_CASES),
                         testing::PrintToStringParamName());

TEST_F(Idnlist, HelpAndVersion) {
  const Outcome help = run("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_THAT(help.out, StartsWith("Usage: idnlist encode"));
  const Outcome version = run("--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_THAT(version.out, StartsWith("idnlist "));
}

TEST_F(Idnlist, FullDiskIsAWriteError) {
  const Outcome r = run("encode", "münchen.de\n", "> /dev/full");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "idnlist: cannot write the output: No space left on device\n");
}

TEST_F(Idnlist, ClosedPipeEndsQuietly) {
  std::string many;
  for (int j = 0; j < 200000; ++j) many += "münchen" + std::to_string(j) + ".de\n";
  const Outcome r = run("encode", many, "| head -n 1 > '" + (dir / "stdout").string() + "'");
  EXPECT_EQ(r.out, "xn--mnchen0-n2a.de\n");
  EXPECT_EQ(r.err, "");
}

}  // namespace
