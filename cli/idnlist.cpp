// idnlist: converts lists of domain names between Unicode and ACE form, for scripts and pipes.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "batch/list_file.h"
#include "cli/arguments.h"
#include "cli/file_conversion.h"
#include "cli/messages.h"

namespace {

using idn::cli::Options;
using idn::cli::Request;
using idn::cli::SayError;

constexpr int EXIT_CONVERTED = 0;
constexpr int EXIT_LINE_FAILED = 1;
constexpr int EXIT_TROUBLE = 2;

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
                     [&fileName](const idn::LineError& error) {
                       idn::cli::ReportLine(fileName, error);
                     });
}

int convertAll(const Options& options) {
  int status = EXIT_CONVERTED;
  try {
    for (const std::string& file : options.files) {
      try {
        if (!convertPath(file, options)) {
          status = std::max(status, EXIT_LINE_FAILED);
          if (!options.keepGoing) break;
        }
      } catch (const idn::ListFileError& error) {
        SayError(error.what());
        status = EXIT_TROUBLE;
        if (!options.keepGoing) break;
      }
    }
  } catch (const WriteFailure& failure) {
    // A reader that has gone away (idnlist ... | head) wants no more, and no complaint. Most
    // often SIGPIPE ends the process quietly first; this is for a parent that ignores it.
    if (failure.error == EPIPE) return status;
    SayError(std::string("cannot write the output: ") + std::strerror(failure.error));
    return EXIT_TROUBLE;
  } catch (const std::exception& error) {
    // Out of memory on a line of gigabytes, say: still a message and a failing status.
    SayError(error.what());
    return EXIT_TROUBLE;
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  // Once, before anything is read or said: every message in one language, and every file in
  // the same encoding.
  std::setlocale(LC_ALL, "");
  const Request request = idn::cli::ParseArguments(argc, argv);
  switch (request.action) {
    case Request::Action::Refuse:
      SayError(request.error);
      idn::cli::Say(idn::cli::USAGE);
      return EXIT_TROUBLE;
    case Request::Action::ShowHelp:
      std::fwrite(idn::cli::USAGE.data(), 1, idn::cli::USAGE.size(), stdout);
      std::fwrite("\n", 1, 1, stdout);
      std::fwrite(idn::cli::HELP.data(), 1, idn::cli::HELP.size(), stdout);
      return EXIT_SUCCESS;
    case Request::Action::ShowVersion:
      std::printf("idnlist %s\n", IDNLIST_VERSION);
      return EXIT_SUCCESS;
    case Request::Action::Convert:
      break;
  }
  return convertAll(request.options);
}
