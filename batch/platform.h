#pragma once
// What the list files and idnlist need of the operating system: POSIX in platform_posix.cpp,
// Win32 in platform_windows.cpp and, for its code pages, platform_windows_text.cpp; no other file
// includes a system header. On Windows every name of a file is UTF-8, so names outside the ANSI
// code page work; elsewhere names are the bytes the system uses.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "batch/list_file_error.h"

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
  // Someone may be typing into it.
  bool isTerminal() const;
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

 private:
  bool inputClosed = false;
  std::optional<FileIdentity> outputFile;
};

// Standard output refused bytes; what() is the system's reason.
class OutputError : public std::runtime_error {
 public:
  OutputError(const std::string& reason, bool readerGone)
      : std::runtime_error(reason), gone(readerGone) {}
  // A pipe whose reader has gone (idnlist ... | head): it wants no more, and no complaint.
  bool readerGone() const { return gone; }

 private:
  bool gone;
};

// Writes all of UTF-8 `bytes` to standard output, or to standard error, whose failures nobody
// could be told of. A Windows console gets them as UTF-16, so it shows every character whatever
// its code page; a pipe or file gets the bytes. Throws OutputError.
void WriteStandardOutput(std::string_view bytes);
void WriteStandardError(std::string_view bytes);

// Replaces `path` with `bytes` through a temporary file beside it, so the old file stays as it
// was unless the whole new one was written. Keeps the old file's permissions; a symbolic link
// stays a link and its target is replaced. Throws ListFileError "path: reason".
void ReplaceFileContents(const std::string& path, std::string_view bytes);

// The program's arguments after its name: on Windows read as UTF-16 and given as UTF-8.
std::vector<std::string> CommandLineArguments(int argc, char** argv);

// The encoding of the environment's locale (LC_ALL, LC_CTYPE, LANG), whatever locale the process
// has set; on Windows "CP" and the ANSI code page, or "UTF-8" where that is the code page. As the
// system names it: "ANSI_X3.4-1968" in the C locale.
std::string LocaleEncoding();

// Whether file names, and messages about them, are UTF-8 whatever the locale: on Windows, where
// this layer takes and gives UTF-16 at the system's edge.
bool NamesAreUtf8();

// Sets the process's locale from the environment, so that the system gives its reasons for errors
// in the user's language, and in UTF-8 like every message here.
void UseTheEnvironmentsLocale();

// How many processors this process may run on (its affinity, which `taskset` and containers
// narrow), not the machine's count; at least 1.
unsigned ProcessorCount();

// A thread whose stack holds `stackBytes`, which std::thread gives no say in: a thread per CPU
// with the default 8 MB each would not fit a small address-space limit. Joined when it goes.
class SystemThread {
 public:
  // Runs `work(context)`; started() is false if the system gave no thread.
  SystemThread(void (*work)(void*), void* context, std::size_t stackBytes);
  ~SystemThread();
  SystemThread(SystemThread&&) noexcept;
  SystemThread& operator=(SystemThread&&) = delete;

  bool started() const { return native != nullptr; }

 private:
  struct Native;
  std::unique_ptr<Native> native;
};

// Lets threads that allocate share the C library's allocator: glibc would give each its own
// arena of 64 MB of address space, and a pool per CPU would not fit a limit of a few hundred MB.
void ShareOneAllocatorArena();

// What a decoder made of the bytes at the start of a piece.
struct DecodedBytes {
  std::size_t consumed;  // bytes turned into text; a character cut off at the end is left
  bool invalid;          // true if bytes[consumed] starts a character the encoding lacks
};

// Text in an encoding of the system's: iconv's names on POSIX; on Windows "CP" and a code page of
// one or two bytes a character, or a few common names for them ("ISO-8859-1", "EUC-JP").
class SystemDecoder {
 public:
  // Throws ListFileError "fileName: cannot read text in ENCODING: reason".
  SystemDecoder(const std::string& encoding, const std::string& fileName);
  ~SystemDecoder();
  SystemDecoder(const SystemDecoder&) = delete;
  SystemDecoder& operator=(const SystemDecoder&) = delete;

  // Appends the text of the whole characters at the start of `bytes`.
  DecodedBytes decode(std::string_view bytes, std::u16string& out);
  // Lets a stateful encoding give what it still holds back, at the end of the file.
  void finish(std::u16string& out);

 private:
  struct Converter;
  std::unique_ptr<Converter> converter;
};

// Appends `text` in `encoding` (named as for SystemDecoder) to `out`. Returns false if the
// encoding lacks one of its characters, or stands one in by a lookalike. Throws ListFileError
// "fileName: cannot write text in ENCODING: reason".
bool AppendInSystemEncoding(std::u16string_view text, const std::string& encoding,
                            const std::string& fileName, std::string& out);

}  // namespace idn
