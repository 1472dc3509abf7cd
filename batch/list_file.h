#pragma once
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace idn {

// A list file that cannot be read or written, or whose bytes its encoding does not allow;
// what() names the file, and the byte offset where the bytes are at fault.
class ListFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Turns a list file's bytes into text, piece by piece, so a list of any length can stream
// through a small buffer. A UTF-8, UTF-16 or UTF-32 byte-order mark selects that encoding;
// without one the bytes are in the system's encoding.
class ListFileDecoder {
 public:
  // `fileName` only names the file in errors.
  explicit ListFileDecoder(std::string fileName);
  // Reads a file without a byte-order mark as `encoding` (iconv's name for it) rather than the
  // system's encoding.
  ListFileDecoder(std::string fileName, std::string encoding);
  ~ListFileDecoder();
  ListFileDecoder(const ListFileDecoder&) = delete;
  ListFileDecoder& operator=(const ListFileDecoder&) = delete;

  // Appends the text of the next bytes to `out`. Throws ListFileError at invalid bytes; its byte
  // offset counts from 0 at the file's first byte, byte-order mark included.
  void feed(std::string_view bytes, std::u16string& out);
  // Throws ListFileError if the file ended inside a character.
  void finish(std::u16string& out);
  // The same with the text in UTF-8, which a UTF-8 file's bytes need not leave.
  void feed(std::string_view bytes, std::string& out);
  void finish(std::string& out);

 private:
  struct State;
  template <typename Text>
  void feedText(std::string_view bytes, Text& out);
  template <typename Text>
  void finishText(Text& out);
  std::unique_ptr<State> state;
};

// The whole text of a list file. Throws ListFileError if it cannot be read or decoded.
std::u16string ReadListFile(const std::string& path);

// Replaces `path` with `text` in the system's encoding, without a byte-order mark; where that
// encoding cannot hold every character, in UTF-8 with a byte-order mark. The old file stays as it
// was unless the whole new text was written. Keeps the old file's permissions; a symbolic link
// stays a link and its target is replaced. Throws ListFileError if the file cannot be written, or
// if `text` holds a lone surrogate, which no Unicode encoding can carry.
void WriteListFile(const std::string& path, std::u16string_view text);
// The same in `encoding` (iconv's name for it) instead of the system's encoding.
void WriteListFile(const std::string& path, std::u16string_view text, const std::string& encoding);

}  // namespace idn
