#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/list_file_error.h"

namespace idn {

// Turns a list file's bytes into text, piece by piece, so a list of any length can stream
// through a small buffer. A UTF-8, UTF-16 or UTF-32 byte-order mark selects that encoding.
// Without one the bytes are in the system's encoding, unless the first line holding a byte over
// 0x7F is valid UTF-8 (its first 64 KB, for a longer line): then the file is read as UTF-8.
class ListFileDecoder {
 public:
  // `fileName` only names the file in errors.
  explicit ListFileDecoder(std::string fileName);
  // Reads a file without a byte-order mark as `encoding` (iconv's name for it), or as UTF-8 by
  // the rule above, rather than the system's encoding.
  ListFileDecoder(std::string fileName, std::string encoding);
  ~ListFileDecoder();
  ListFileDecoder(const ListFileDecoder&) = delete;
  ListFileDecoder& operator=(const ListFileDecoder&) = delete;

  // Appends the text of the next bytes to `out`. Throws ListFileError at invalid bytes, naming
  // their line (from 1) and byte offset (from 0 at the file's first byte, byte-order mark
  // included): "line 3, byte 41".
  void feed(std::string_view bytes, std::u16string& out);
  // Throws ListFileError if the file ended inside a character.
  void finish(std::u16string& out);
  // The same with the text in UTF-8. A UTF-8 file's bytes pass as they are, unchecked: whoever
  // reads them as characters finds the bad ones, and names them with uncheckedFault.
  void feed(std::string_view bytes, std::string& out);
  void finish(std::string& out);
  // The error for bytes of that unchecked text that are not UTF-8 at `position` (counted from
  // the first byte given out) on `line`, or for a character cut off there by the end of the file.
  ListFileError uncheckedFault(std::uint64_t position, bool fileEnds, std::uint64_t line) const;

 private:
  class State;
  std::unique_ptr<State> state;
};

// Whether `encoding` is a name of UTF-8, which is decoded and encoded here, not by the system.
bool IsUtf8Name(std::string_view encoding);

}  // namespace idn
