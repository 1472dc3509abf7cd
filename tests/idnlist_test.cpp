// Runs the real idnlist binary, as a script or pipeline would.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/resource.h>
#include <unistd.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "tests/idnlist_run.h"
#include "tests/named_case.h"

namespace {

using idn::test::PrintTo;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

namespace fs = std::filesystem;

using Outcome = idn::test::IdnlistOutcome;

class Idnlist : public idn::test::IdnlistRunTest {
 protected:
  // `idnlist ARGS` with `input` on standard input, in the test's own locale, which some set.
  Outcome run(const std::string& args, const std::string& input = "") {
    return capture(idn::test::idnlistCommand() + " " + args + " < '" + file("stdin", input) + "'");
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

// On Windows the name reaches the system as UTF-16, in the arguments and as the file is opened,
// so it need not fit the ANSI code page.
TEST_F(Idnlist, FileNameOutsideTheCodePage) {
  const fs::path name = dir / fs::path(u8"例子-münchen.txt");
  std::ofstream(name, std::ios::binary) << "\xEF\xBB\xBFm\xC3\xBCnchen.de\n";
  const std::u8string utf8 = name.u8string();
  const std::string path(utf8.begin(), utf8.end());
  const Outcome r = run("encode '" + path + "' '" + path + ".missing'");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "xn--mnchen-3ya.de\n");
  EXPECT_THAT(r.err, StartsWith("idnlist: " + path + ".missing: "));
}

// Whatever the system's encoding: the Windows stage runs it in code page 1252 too.
TEST_F(Idnlist, ReadsUtf8WithoutByteOrderMark) {
  const std::string list = file("list.txt", "a.de\nm\xC3\xBCnchen.de\n");
  const Outcome r = run("encode '" + list + "'");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "a.de\nxn--mnchen-3ya.de\n");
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
#ifdef _WIN32
    // Windows words its reasons itself, in the user's language; and cmd passes no line break.
    {"MissingFile", "encode /nonexistent/names.txt", 2, "idnlist: /nonexistent/names.txt: "},
#else
    // Escaped as a quoted line is: raw, they drove the terminal or forged a second message.
    {"UnknownOptionEscaped", "encode '-x\x1B[2J'", 2, "idnlist: unknown option '-x\\u001B[2J'\n"},
    {"UnknownCommandEscaped", "'en\ncode'", 2, "idnlist: unknown command 'en\\u000Acode'"},
    {"DashDashEndsTheOptions", "encode -- -k", 2, "idnlist: -k: No such file or directory"},
    {"MissingFile", "encode /nonexistent/names.txt", 2,
     "idnlist: /nonexistent/names.txt: No such file or directory"},
#endif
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

// What follows needs a POSIX shell, its devices, limits and locales.
#ifndef _WIN32
TEST_F(Idnlist, HelpAndVersionOnAFullDiskAreWriteErrors) {
  for (const char* args : {"--help", "--version"}) {
    const Outcome r = shell(std::string("IDNLIST ") + args + " > /dev/full");
    EXPECT_EQ(r.status, 2) << args;
    EXPECT_EQ(r.err, "idnlist: cannot write the output: No space left on device\n") << args;
  }
}

#endif

TEST_F(Idnlist, HelpAndVersion) {
  const Outcome help = run("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_THAT(help.out, StartsWith("Usage: idnlist encode"));
  const Outcome version = run("--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_THAT(version.out, StartsWith("idnlist "));
}

#ifndef _WIN32
TEST_F(Idnlist, InputFileThatIsTheOutputFileIsRefused) {
  // Appending to the file being read once read back its own output until the disk was full.
  std::string list;
  for (int j = 0; j < 100000; ++j) list += "m\xC3\xBCnchen" + std::to_string(j) + ".de\n";
  const std::string path = file("list.txt", list);
  // Should the check ever go, the loop must end in a failed test, not a full disk.
  rlimit old;
  ::getrlimit(RLIMIT_FSIZE, &old);
  const rlimit bounded{4 * list.size(), old.rlim_max};
  ::setrlimit(RLIMIT_FSIZE, &bounded);
  const Outcome named = shell("IDNLIST encode '" + path + "' >> '" + path + "'");
  EXPECT_EQ(named.status, 2);
  EXPECT_EQ(named.err, "idnlist: " + path + ": input file is output file\n");
  EXPECT_TRUE(slurp(path) == list) << "the list was written to";

  const Outcome standardInput = shell("IDNLIST encode < '" + path + "' >> '" + path + "'");
  EXPECT_EQ(standardInput.status, 2);
  EXPECT_EQ(standardInput.err, "idnlist: (standard input): input file is output file\n");
  EXPECT_TRUE(slurp(path) == list) << "the list was written to";
  ::setrlimit(RLIMIT_FSIZE, &old);
}

TEST_F(Idnlist, ClosedStandardInputIsAnErrorAfterAnOpenedFile) {
  // The file took descriptor 0, and "-" then read the file a second time.
  const std::string first = file("first.txt", "m\xC3\xBCnchen.de\n");
  const Outcome r = shell("IDNLIST encode --keep-going '" + first + "' - '" + first + "' <&-");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "xn--mnchen-3ya.de\nxn--mnchen-3ya.de\n");
  EXPECT_EQ(r.err, "idnlist: (standard input): Bad file descriptor\n");
}

TEST_F(Idnlist, FileNamesInMessagesAreEscaped) {
  // A raw name drove the terminal, and its line break forged a second message.
  // A byte that is no character in the locale's encoding is shown by its value, \xHH, and a
  // character by its code point, \uHHHH: U+0080 and the byte 0x80 were both shown \x80.
  const std::string name = (dir / "x\x1B[2Jy\nidnlist: forged\x80\xC2\x80").string();
  const Outcome r = run("encode '" + name + "'");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "idnlist: " + dir.string() +
                       "/x\\u001B[2Jy\\u000Aidnlist: forged\\x80\\u0080: No such file or directory\n");
}

TEST_F(Idnlist, FullDiskIsAWriteError) {
  const Outcome r = shell("IDNLIST encode > /dev/full", "münchen.de\n");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "idnlist: cannot write the output: No space left on device\n");
}

TEST_F(Idnlist, ClosedPipeEndsQuietly) {
  std::string many;
  for (int j = 0; j < 200000; ++j) many += "münchen" + std::to_string(j) + ".de\n";
  const Outcome r = shell("IDNLIST encode | head -n 1", many);
  EXPECT_EQ(r.out, "xn--mnchen0-n2a.de\n");
  EXPECT_EQ(r.err, "");
}

// The C and POSIX locales claim ASCII, but whoever runs idnlist there (a cron job, a container)
// still hands it UTF-8: lists are read, and messages written, in UTF-8.
TEST_F(Idnlist, CAndPosixLocalesReadAndWriteUtf8) {
  const char* old = std::getenv("LC_ALL");
  const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
  for (const char* locale : {"C", "POSIX"}) {
    ::setenv("LC_ALL", locale, 1);
    const Outcome r = run("decode -k", "xn--bcher-kva.de\nxn--ü!\n");
    EXPECT_EQ(r.out, "bücher.de\n") << locale;
    EXPECT_EQ(r.err, "idnlist: (standard input):2: invalid digit character U+00FC in \"xn--ü!\"\n")
        << locale;
    EXPECT_EQ(r.status, 1) << locale;
  }
  if (saved) {
    ::setenv("LC_ALL", saved->c_str(), 1);
  } else {
    ::unsetenv("LC_ALL");
  }
}

// A user of a locale other than the C one: the locale is built from the system's sources into the
// scratch folder and set in the environment idnlist inherits.
class IdnlistInLocale : public Idnlist {
 protected:
  void TearDown() override {
    for (const auto& [name, value] : saved) {
      if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
      } else {
        ::unsetenv(name.c_str());
      }
    }
    Idnlist::TearDown();
  }

  // Builds SOURCE.CHARMAP (ru_RU and KOI8-R, say) and sets it; false if it cannot be built here.
  bool useLocale(const std::string& source, const std::string& charmap) {
    const fs::path folder = dir / "locales";
    const std::string name = source + "." + charmap;
    const std::string command = "localedef -i " + source + " -f " + charmap + " '" +
                                (folder / name).string() + "' > /dev/null 2>&1";
    fs::create_directories(folder);
    std::system(command.c_str());  // it warns, with a failing status, of things it then builds
    if (!fs::exists(folder / name / "LC_CTYPE")) return false;
    set("LOCPATH", folder.string());
    set("LC_ALL", name);
    set("LANGUAGE", "");
    // With LOCPATH set, glibc's newlocale leaks the copy of the path it builds with argz, which
    // the leak checker of a sanitizer build would report as idnlist's; the checker's quick
    // unwinding sees no further than that function.
    const char* leakOptions = std::getenv("LSAN_OPTIONS");
    set("LSAN_OPTIONS",
        (leakOptions ? std::string(leakOptions) + ":" : "") +
            "print_suppressions=0:suppressions=" + file("leaks.supp", "leak:__argz_add_sep\n"));
    return true;
  }

 private:
  void set(const std::string& name, const std::string& value) {
    const char* old = std::getenv(name.c_str());
    saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    ::setenv(name.c_str(), value.c_str(), 1);
  }

  std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

TEST_F(IdnlistInLocale, MessagesAreInTheLocalesEncodingAndNamesInUtf8) {
  // The quoted line came out in UTF-8 beside the system's text in KOI8-R. What KOI8-R cannot
  // hold is escaped, beyond U+FFFF too.
  if (!useLocale("ru_RU", "KOI8-R")) GTEST_SKIP() << "cannot build the ru_RU.KOI8-R locale";
  const std::string list = file("list.txt",
                                "\xEF\xBB\xBF\xD0\xBF\xD1\x80\xD0\xB8.de\n"
                                "\xD0\xBF\xD1\x80\xD0\xB8.xn--a!.\xC3\xBC\xF0\x9F\x98\x80\n");
  const std::string missing = "/nonexistent/\xD0\xD2\xC9";  // "при" in KOI8-R, as typed
  const Outcome r = run("decode --keep-going '" + list + "' '" + missing + "'");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "\xD0\xBF\xD1\x80\xD0\xB8.de\n");
  EXPECT_THAT(r.err,
              StartsWith("idnlist: " + list +
                         ":2: invalid digit character '!' in "
                         "\"\xD0\xD2\xC9.xn--a!.\\u00FC\\U0001F600\"\n"
                         "idnlist: " +
                         missing + ": \xEE\xC5\xD4 "));  // "Нет ", no such file
}

// A list saved in UTF-8 without a mark was read as Latin-1 here, and "münchen.de" encoded as
// "mÃ¼nchen.de" without a word.
TEST_F(IdnlistInLocale, ListsWithoutMarkAreUtf8WhereTheyAreAndLatin1Elsewhere) {
  if (!useLocale("de_DE", "ISO-8859-1")) GTEST_SKIP() << "cannot build the de_DE.ISO-8859-1 locale";
  const std::string utf8 = file("utf8.txt", "m\xC3\xBCnchen.de\n");
  const std::string latin1 = file("latin1.txt", "m\xFCnchen.de\n");
  std::vector<std::string> commands = {"encode", "encode --text"};
  if (idn::test::IDNLIST_HAS_ICU) commands.push_back("check");
  for (const std::string& command : commands) {
    const Outcome r = run(command + " '" + utf8 + "' '" + latin1 + "'");
    EXPECT_EQ(r.status, 0) << command << ": " << r.err;
    const std::string name = command == "check" ? "m\xC3\xBCnchen.de\n" : "xn--mnchen-3ya.de\n";
    EXPECT_EQ(r.out, name + name) << command;
  }
  const std::string mixed = file("mixed.txt", "m\xC3\xBCnchen.de\nm\xFCnchen.de\n");
  const Outcome r = run("encode '" + mixed + "'");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "xn--mnchen-3ya.de\n");
  EXPECT_THAT(
      r.err, HasSubstr(mixed + ": invalid UTF-8 at line 2, byte 13 (read as UTF-8, which its first "
                               "line outside ASCII is)"));
}

TEST_F(IdnlistInLocale, EveryMessageIsInTheLocalesLanguage) {
  // The locale was set only once the first file was read: the same error came in English first.
  if (!useLocale("de_DE", "UTF-8")) GTEST_SKIP() << "cannot build the de_DE.UTF-8 locale";
  const std::string good = file("good.txt", "a\n");
  const Outcome r = run("encode --keep-going /nonexistent '" + good + "' /nonexistent");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err,
            "idnlist: /nonexistent: Datei oder Verzeichnis nicht gefunden\n"
            "idnlist: /nonexistent: Datei oder Verzeichnis nicht gefunden\n");
}

#endif

}  // namespace
