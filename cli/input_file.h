#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace idn::cli {

// The standard descriptors as the process found them, taken before any file is opened.
class StandardStreams {
 public:
  // Puts /dev/null on a closed standard descriptor, so that no file opened later takes its place
  // and is read as standard input, or written as standard output.
  StandardStreams();

  bool inputClosed() const { return inputWasClosed; }
  // True if descriptor `fd` is the regular file standard output writes to.
  bool isOutput(int fd) const;

 private:
  struct Identity {
    std::uint64_t device, inode;
  };
  bool inputWasClosed = false;
  std::optional<Identity> outputFile;
};

// A list to read, open while it lives: a named file, or standard input for "-".
class InputFile {
 public:
  // Throws idn::ListFileError "NAME: reason", NAME as name() gives it.
  InputFile(const std::string& path, const StandardStreams& streams);
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  int descriptor() const { return fd; }
  // How messages show the file: escaped, or "(standard input)".
  const std::string& name() const { return shownName; }

 private:
  std::string shownName;
  int fd;
  bool owned;
};

}  // namespace idn::cli
