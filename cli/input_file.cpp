#include "cli/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "batch/list_file.h"
#include "cli/messages.h"

namespace idn::cli {

StandardStreams::StandardStreams() {
  for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    if (fd == STDIN_FILENO) inputWasClosed = true;
    // Read-only: a write to a standard output that was closed still fails as it did. The lowest
    // free descriptor is `fd` itself, those below it being open by now.
    const int placeholder = ::open("/dev/null", O_RDONLY);
    if (placeholder != fd && placeholder >= 0) ::close(placeholder);
  }
  struct stat output;
  if (::fstat(STDOUT_FILENO, &output) == 0 && S_ISREG(output.st_mode)) {
    outputFile = Identity{output.st_dev, output.st_ino};
  }
}

bool StandardStreams::isOutput(int fd) const {
  struct stat input;
  return outputFile && ::fstat(fd, &input) == 0 && input.st_dev == outputFile->device &&
         input.st_ino == outputFile->inode;
}

InputFile::InputFile(const std::string& path, const StandardStreams& streams)
    : shownName(path == "-" ? "(standard input)" : QuoteArgument(path)),
      fd(path == "-" ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC)),
      owned(path != "-") {
  const int error = path == "-" && streams.inputClosed() ? EBADF : fd < 0 ? errno : 0;
  if (error != 0) throw ListFileError(shownName + ": " + std::strerror(error));
  // Reading what is being appended to would never end.
  if (streams.isOutput(fd)) {
    if (owned) ::close(fd);
    throw ListFileError(shownName + ": input file is output file");
  }
}

InputFile::~InputFile() {
  if (owned) ::close(fd);
}

}  // namespace idn::cli
