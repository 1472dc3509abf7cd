#pragma once
#include <cstddef>
#include <string_view>

namespace idn {

enum class UnicodeForm { Utf8, Utf16Le, Utf16Be, Utf32Le, Utf32Be };

// What the first bytes of a file say of its encoding.
struct Sniffed {
  bool undecided;        // the bytes could still grow into a mark: look again with more
  bool marked;           // a byte-order mark opens the file
  UnicodeForm form;      // the mark's encoding
  std::size_t markSize;  // its bytes, which are no text
};

// Looks for a UTF-8, UTF-16 or UTF-32 byte-order mark at the start of a file. `whole` says that
// `start` is all of the file, so no mark can grow out of it any more.
Sniffed SniffByteOrderMark(std::string_view start, bool whole);

// "UTF-8", "UTF-16", "UTF-32": the name errors give.
const char* UnicodeFormName(UnicodeForm form);

}  // namespace idn
