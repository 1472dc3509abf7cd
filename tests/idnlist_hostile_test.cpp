// The real idnlist on files a new user, or a hostile list, would hand it: each either converts
// correctly or fails with a message that says what and where, and none crashes or hangs.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/named_case.h"
#include "tests/scratch_folder.h"
#include "tests/shell_command.h"
#include "tests/test_strings.h"

namespace {

using idn::test::PrintTo;
using idn::test::repeat;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

namespace fs = std::filesystem;

struct Outcome {
  int status;  // -1 if idnlist did not exit by itself (a crash, a sanitizer's abort)
  std::string err;
};

// The largest inputs take seconds in a Release build and far longer under the sanitizers, so
// everyday runs leave them out; CI sets IDN_LARGE_TESTS=1.
bool largeTestsWanted() { return std::getenv("IDN_LARGE_TESTS") != nullptr; }

class IdnlistHostile : public idn::test::ScratchFolderTest {
 protected:
  void SetUp() override {
    ScratchFolderTest::SetUp();
    outPath = (dir / "out").string();
  }

  // Runs `idnlist COMMAND FILE` with standard output in outPath.
  Outcome run(const std::string& command, const std::string& file) {
    const std::string errPath = (dir / "err").string();
    const std::string line = std::string("'") + IDNLIST_PATH + "' " + command + " '" + file +
                             "' > '" + outPath + "' 2> '" + errPath + "' < " +
                             idn::test::NULL_DEVICE;
    return Outcome{idn::test::RunShellCommand(line), slurp(errPath)};
  }

  std::string out() const { return slurp(outPath); }

  std::string outPath;
};

struct FileCase {
  const char* name;
  const char* command;
  std::string bytes;
  int status;
  std::string out;
  std::string err;  // after "idnlist: FILE"; empty for none
};

using namespace std::string_literals;

const FileCase FILES[] = {
    {"Empty", "encode", "", 0, "", ""},
    {"Utf8ByteOrderMarkOnly", "encode", "\xEF\xBB\xBF", 0, "", ""},
    {"Utf16LeByteOrderMarkOnly", "decode", "\xFF\xFE", 0, "", ""},
    {"Utf16BeByteOrderMarkOnly", "encode", "\xFE\xFF", 0, "", ""},
    {"Utf32LeByteOrderMarkOnly", "encode", "\xFF\xFE\0\0"s, 0, "", ""},
    {"Utf32BeByteOrderMarkOnly", "decode", "\0\0\xFE\xFF"s, 0, "", ""},
    // The whole line before the cut-off unit is converted; the half unit is named.
    {"Utf16OddNumberOfBytes", "encode", "\xFF\xFE\xFC\0\n\0b"s, 2, "xn--tda\n",
     ": file ends inside a UTF-16 character (line 2, byte 6)\n"},
    {"Utf16LoneSurrogate", "encode", "\xFF\xFE\xFC\0\n\0\x00\xDCz\0"s, 2, "xn--tda\n",
     ": invalid UTF-16 at line 2, byte 6 (lone surrogate)\n"},
    {"Utf32BeyondUnicode", "encode", "\0\0\xFE\xFF\0\0\0a\0\0\0\n\0\x11\0\0"s, 2, "a\n",
     ": invalid UTF-32 at line 2, byte 12 (beyond U+10FFFF)\n"},
    {"Utf8CutOffAtTheEnd", "encode", "b\xC3\xBC\n\xC3", 2, "xn--b-eha\n",
     ": file ends inside a UTF-8 character (line 2, byte 4)\n"},
    {"Utf8Overlong", "encode", "a\n\xC0\xAF\n", 2, "a\n", ": invalid UTF-8 at line 2, byte 2\n"},
    {"Utf8EncodedSurrogate", "decode", "a\n\xED\xA0\x80\n", 2, "a\n",
     ": invalid UTF-8 at line 2, byte 2\n"},
    // NUL is a character like any other: it stays where it was, in a label left as it is.
    {"NulBytesPassThrough", "encode", "a\0b.d\xC3\xBC\n\0\n"s, 0, "a\0b.xn--d-eha\n\0\n"s, ""},
    {"NulAmongDigitsIsABadDigit", "decode", "xn--a\0b\n"s, 1, "",
     ":1: invalid digit character U+0000 in \"xn--a\\u0000b\"\n"s},
};

class IdnlistFile : public IdnlistHostile, public testing::WithParamInterface<FileCase> {};

TEST_P(IdnlistFile, ConvertsOrSaysWhatAndWhere) {
  const std::string path = file("list.txt", GetParam().bytes);
  const Outcome r = run(GetParam().command, path);
  EXPECT_EQ(r.status, GetParam().status);
  EXPECT_EQ(out(), GetParam().out);
  EXPECT_EQ(r.err, GetParam().err.empty() ? "" : "idnlist: " + path + GetParam().err);
}

INSTANTIATE_TEST_SUITE_P(Hostile, IdnlistFile, testing::ValuesIn(FILES),
                         testing::PrintToStringParamName());

#ifndef _WIN32
TEST_F(IdnlistHostile, UnreadableFileSaysPermissionDenied) {
  // root reads any file whatever its mode, so there is nothing to refuse.
  if (::geteuid() == 0) GTEST_SKIP() << "running as root, which may read any file";
  const std::string path = file("secret.txt", "münchen.de\n");
  fs::permissions(path, fs::perms::none);
  const Outcome r = run("encode", path);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "idnlist: " + path + ": Permission denied\n");
  EXPECT_EQ(out(), "");
}
#endif

TEST_F(IdnlistHostile, BinaryFileStopsAtItsFirstInvalidByte) {
  // idnlist's own executable: NULs, control bytes, and soon a byte UTF-8 does not allow.
  const Outcome r = run("encode", IDNLIST_PATH);
  EXPECT_EQ(r.status, 2);
  EXPECT_THAT(r.err,
              StartsWith("idnlist: " + std::string(IDNLIST_PATH) + ": invalid UTF-8 at line "));
  EXPECT_LT(out().size(), 4096u);
}

// A line echoed in an error message is the user's terminal's input too: escape sequences in a
// hostile list must not reach it as they are.
TEST_F(IdnlistHostile, ControlCharactersOfABadLineAreNotEchoedRaw) {
  const std::string path = file("list.txt", "xn--\x1B]0;owned\x07\x1B[2J!\n");
  const Outcome r = run("decode", path);
  EXPECT_EQ(r.status, 1);
  EXPECT_THAT(r.err, Not(HasSubstr("\x1B")));
  EXPECT_THAT(r.err, Not(HasSubstr("\x07")));
}

// Code points from U+0080 up.
void appendUtf8(std::string& text, char32_t c) {
  if (c < 0x800) {
    text += static_cast<char>(0xC0 | (c >> 6));
  } else if (c < 0x10000) {
    text += static_cast<char>(0xE0 | (c >> 12));
    text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  } else {
    text += static_cast<char>(0xF0 | (c >> 18));
    text += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  }
  text += static_cast<char>(0x80 | (c & 0x3F));
}

TEST_F(IdnlistHostile, OneLineOf100MegabytesRoundTrips) {
  // 13 million labels on one line, with no line break to rest on.
  constexpr std::size_t LABELS = 100'000'000 / 8;
  const std::string line = repeat(
                               "b\xC3\xBC"
                               "cher.",
                               LABELS) +
                           "de\n";
  Outcome r = run("encode", file("line.txt", line));
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string ace = out();
  EXPECT_EQ(ace.size(), 14 * LABELS + 3);
  EXPECT_EQ(ace.substr(0, 28), "xn--bcher-kva.xn--bcher-kva.");
  EXPECT_EQ(ace.substr(ace.size() - 17), "xn--bcher-kva.de\n");
  r = run("decode", file("line.ace", ace));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(out() == line) << "the 100 MB line did not come back";
}

TEST_F(IdnlistHostile, OneLabelOf100MegabytesRoundTrips) {
  if (!largeTestsWanted()) GTEST_SKIP() << "set IDN_LARGE_TESTS=1 to run";
  // 50 million ü: one Punycode label of 50 million digits, which takes the codec's long paths.
  constexpr std::size_t POINTS = 50'000'000;
  const std::string line = repeat("\xC3\xBC", POINTS) + "\n";
  Outcome r = run("encode", file("label.txt", line));
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string ace = out();
  // "tda" inserts the first ü; every later one is a delta of 0, "a".
  EXPECT_EQ(ace.size(), 4 + 3 + (POINTS - 1) + 1);
  EXPECT_EQ(ace.substr(0, 10), "xn--tdaaaa");
  r = run("decode", file("label.ace", ace));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(out() == line) << "the 100 MB label did not come back";
}

TEST_F(IdnlistHostile, TenMillionLinesRoundTrip) {
  constexpr int LINES = 10'000'000;
  std::string list;
  list.reserve(140'000'000);
  char digits[16];
  for (int j = 0; j < LINES; ++j) {
    list.append("\xC3\xBC")
        .append(digits, std::to_chars(digits, digits + 16, j).ptr)
        .append(".de\n");
  }
  Outcome r = run("encode", file("list.txt", list));
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string ace = out();
  EXPECT_EQ(std::count(ace.begin(), ace.end(), '\n'), LINES);
  EXPECT_EQ(ace.substr(0, 13), "xn--0-dha.de\n");
  EXPECT_EQ(ace.substr(ace.size() - 19), "xn--9999999-m2a.de\n");
  r = run("decode", file("list.ace", ace));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(out() == list) << "the ten million lines did not come back";
}

// The encoder's delta is (distance between code points) x (code points so far): it is greatest
// for a label of ASCII and one U+10FFFF, whose delta 1113983 x length + length - 1 must fit 31
// bits. 1926 'a' and U+10FFFF is the longest label that survives that worst case; one more 'a'
// overflows, and says so with its line.
TEST_F(IdnlistHostile, LongestLabelThatDoesNotOverflow) {
  const std::string longest = std::string(1926, 'a') + "\xF4\x8F\xBF\xBF";
  const std::string list = longest + "\n" + "a" + longest + "\n";
  const std::string path = file("list.txt", list);
  Outcome r = run("encode --keep-going", path);
  EXPECT_EQ(r.status, 1);
  const std::string ace = out();
  EXPECT_EQ(ace, "xn--" + std::string(1926, 'a') + "-hb97436o\n");
  EXPECT_THAT(r.err, StartsWith("idnlist: " + path + ":2: overflow: "));
  r = run("decode", file("list.ace", ace));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(out(), longest + "\n");
}

// Every code point from U+10FFFF down to U+0080 in one label, but for surrogates and the three
// full stops that separate labels: each decoded insertion lands in front of all the others, the
// case that makes an array-inserting decoder quadratic.
TEST_F(IdnlistHostile, DecodingWithEveryInsertionAtTheFront) {
  std::string line;
  for (char32_t c = 0x10FFFF; c >= 0x80; --c) {
    const bool separator = c == 0x3002 || c == 0xFF0E || c == 0xFF61;
    if ((c < 0xD800 || c > 0xDFFF) && !separator) appendUtf8(line, c);
  }
  line += "\n";
  Outcome r = run("encode", file("descending.txt", line));
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string ace = out();
  EXPECT_EQ(ace.find('-', 4), std::string::npos);  // no ASCII, so no delimiter
  r = run("decode", file("descending.ace", ace));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(out() == line) << "the descending label did not come back";
}

}  // namespace
