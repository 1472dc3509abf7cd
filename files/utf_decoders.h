#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace idn {

// What a decoder made of the bytes at the start of a piece.
struct DecodedUnits {
  std::size_t consumed;  // bytes turned into text; a character cut off at the end is left
  const char* invalid;   // null, or why bytes[consumed] is no character
};

// Append the text of UTF-16 or UTF-32 `bytes` in the given byte order to `out`, up to the first
// invalid unit; what was decoded before it stays, and only that.
DecodedUnits AppendUtf16FromUtf16Bytes(std::string_view bytes, bool bigEndian, std::u16string& out);
DecodedUnits AppendUtf16FromUtf32Bytes(std::string_view bytes, bool bigEndian, std::u16string& out);

}  // namespace idn
