#pragma once
// The platform room is the only one that includes a system header: POSIX in posix.cpp, Win32
// in windows.cpp and, for its code pages, windows_text.cpp. On Windows every name of a file is
// UTF-8, so names outside the ANSI code page work; elsewhere names are the bytes the system uses.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/list_file_error.h"

namespace idn {

// Which file a stream reads or writes, to tell whether two are one.
struct FileIdentity {
  std::uint64_t device, file;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// A file or standard input open for reading, closed when it goes. `name` names it in errors,
// which are ListFileError "name: the system's reason".
class InputFile {
 public:
  // Throws for a file that cannot be opened, a folder included.
  InputFile(const std::string& path, std::string name);
  ~InputFile();
  InputFile(InputFile&& other) noexcept;
  InputFile& operator=(InputFile&&) = delete;

  // Reads up to `size` bytes, at least 4 (room for any character); 0 at the end. An interrupted
  // read is tried again.
  std::size_t read(char* buffer, std::size_t size);
  // Its bytes are UTF-8 whatever the system's encoding: on Windows, what a console gives, which
  // comes as UTF-16 and whatever its code page.
  bool givesUtf8() const;
  // The size of a regular file, to reserve room for its text; nothing for a pipe or terminal.
  std::optional<std::uint64_t> regularFileSize() const;
  // True if a read would not block, now or within `milliseconds`: more input is there, or its
  // end.
  bool inputWaiting(int milliseconds) const;
  const std::string& name() const { return shownName; }

 private:
  friend class StandardStreams;
  InputFile(std::intptr_t handle, std::string name, bool owned);
  std::optional<FileIdentity> identity() const;

  std::intptr_t handle;  // a file descriptor, or a Windows HANDLE
  std::string shownName;
  bool owned;
};

// The standard streams as the process found them. Made first, before any file is opened: a closed
// one then gets a stand-in, so that no file opened later takes its place and is read as standard
// input, or written as standard output.
class StandardStreams {
 public:
  StandardStreams();

  // Throws ListFileError "name: reason" if standard input was closed.
  InputFile input(std::string name) const;
  // True if `file` is the regular file standard output writes to.
  bool isOutput(const InputFile& file) const;
  // True if standard error goes elsewhere than standard output: not the same file, pipe or
  // terminal (2>&1), so nothing shows in which order the two were written.
  bool errorApart() const { return errorApartFromOutput; }

 private:
  bool inputClosed = false;
  bool errorApartFromOutput = false;
  std::optional<FileIdentity> outputFile;
};

}  // namespace idn
