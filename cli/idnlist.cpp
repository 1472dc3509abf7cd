// idnlist: converts lists of domain names between Unicode and ACE form, for scripts and pipes.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "batch/list_conversion.h"
#include "batch/list_file.h"
#include "batch/quoting.h"
#include "cli/file_conversion.h"

namespace {

constexpr int EXIT_CONVERTED = 0;
constexpr int EXIT_LINE_FAILED = 1;
constexpr int EXIT_TROUBLE = 2;
constexpr std::size_t SHOWN_LINE_UNITS = 80;

constexpr std::string_view USAGE =
    "Usage: idnlist encode [-k] [FILE...]\n"
    "       idnlist decode [-k] [FILE...]\n";

constexpr std::string_view HELP =
    "Converts lists of domain names, one per line, between Unicode and ACE form.\n"
    "\n"
    "  encode   Unicode names to ACE form:  münchen.de -> xn--mnchen-3ya.de\n"
    "  decode   ACE names to Unicode form:  xn--mnchen-3ya.de -> münchen.de\n"
    "\n"
    "Reads each FILE, or standard input when there is none or FILE is -, and writes\n"
    "the converted names to standard output in UTF-8, one per line; blank lines are\n"
    "dropped. A file with a byte-order mark is read in UTF-8, UTF-16 or UTF-32;\n"
    "otherwise in the locale's encoding.\n"
    "\n"
    "  -k, --keep-going  convert every other line after a line fails\n"
    "  -h, --help        show this help and exit\n"
    "      --version     show the version and exit\n"
    "\n"
    "Exit status: 0 if every line was converted, 1 if a line failed (it is reported\n"
    "on standard error as FILE:LINE: message), 2 for a usage error or a file that\n"
    "cannot be read or written.\n";

struct Options {
  idn::Direction direction = idn::Direction::Encode;
  bool keepGoing = false;
  std::vector<std::string> files;
};

void say(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stderr); }

void sayError(const std::string& message) { say("idnlist: " + message + "\n"); }

void reportLine(const std::string& fileName, const idn::LineError& error) {
  sayError(fileName + ":" + std::to_string(error.number) + ": " + error.message + " in \"" +
           idn::QuoteForMessage(error.text, SHOWN_LINE_UNITS) + "\"");
}

// Returns false if a line failed.
bool convertPath(const std::string& path, const Options& options) {
  const bool isStdin = path == "-";
  const std::string fileName = isStdin ? "(standard input)" : path;
  const int fd = isStdin ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw idn::ListFileError(fileName + ": " + std::strerror(errno));
  struct Closer {
    int fd;
    ~Closer() {
      if (fd != STDIN_FILENO) ::close(fd);
    }
  } closer{fd};
  return ConvertFile(fd, fileName, options.direction, options.keepGoing,
                     [&fileName](const idn::LineError& error) { reportLine(fileName, error); });
}

// Returns the exit status for bad arguments, or -1 to go on.
int parse(int argc, char** argv, Options& options) {
  bool haveCommand = false;
  bool optionsEnded = false;
  for (int j = 1; j < argc; ++j) {
    const std::string_view argument = argv[j];
    if (!optionsEnded && argument.size() > 1 && argument[0] == '-') {
      if (argument == "--") {
        optionsEnded = true;
      } else if (argument == "-k" || argument == "--keep-going") {
        options.keepGoing = true;
      } else if (argument == "-h" || argument == "--help") {
        std::fwrite(USAGE.data(), 1, USAGE.size(), stdout);
        std::fwrite("\n", 1, 1, stdout);
        std::fwrite(HELP.data(), 1, HELP.size(), stdout);
        return EXIT_CONVERTED;
      } else if (argument == "--version") {
        std::printf("idnlist %s\n", IDNLIST_VERSION);
        return EXIT_CONVERTED;
      } else {
        sayError("unknown option '" + std::string(argument) + "'");
        say(USAGE);
        return EXIT_TROUBLE;
      }
    } else if (!haveCommand) {
      if (argument == "encode") {
        options.direction = idn::Direction::Encode;
      } else if (argument == "decode") {
        options.direction = idn::Direction::Decode;
      } else {
        sayError("unknown command '" + std::string(argument) + "' (use encode or decode)");
        say(USAGE);
        return EXIT_TROUBLE;
      }
      haveCommand = true;
    } else {
      options.files.emplace_back(argument);
    }
  }
  if (!haveCommand) {
    sayError("missing command");
    say(USAGE);
    return EXIT_TROUBLE;
  }
  if (options.files.empty()) options.files.emplace_back("-");
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (const int status = parse(argc, argv, options); status >= 0) return status;

  int status = EXIT_CONVERTED;
  try {
    for (const std::string& file : options.files) {
      try {
        if (!convertPath(file, options)) {
          status = std::max(status, EXIT_LINE_FAILED);
          if (!options.keepGoing) break;
        }
      } catch (const idn::ListFileError& error) {
        sayError(error.what());
        status = EXIT_TROUBLE;
        if (!options.keepGoing) break;
      }
    }
  } catch (const WriteFailure& failure) {
    // A reader that has gone away (idnlist ... | head) wants no more, and no complaint. Most
    // often SIGPIPE ends the process quietly first; this is for a parent that ignores it.
    if (failure.error == EPIPE) return status;
    sayError(std::string("cannot write the output: ") + std::strerror(failure.error));
    return EXIT_TROUBLE;
  } catch (const std::exception& error) {
    // Out of memory on a line of gigabytes, say: still a message and a failing status.
    sayError(error.what());
    return EXIT_TROUBLE;
  }
  return status;
}
