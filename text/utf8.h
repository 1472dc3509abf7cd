#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace idn {

// What a decoder made of the bytes at the start of a piece, in UTF-8 or an encoding of the
// system's.
struct DecodedBytes {
  std::size_t consumed;  // bytes turned into text; a character cut off at the end is left
  bool invalid;          // true if bytes[consumed] starts a character the encoding lacks
};

// Whether more bytes may follow: a sequence cut off at the end of a Partial piece is left for the
// caller to pass again in front of the next bytes; at the end of the Whole text it is invalid.
enum class Utf8Input { Partial, Whole };

// Appends the UTF-16 form of UTF-8 `bytes` to `out`. Stops at the first invalid sequence
// (overlong forms, surrogates and values above U+10FFFF included) and before an incomplete one
// at the very end of a Partial piece.
DecodedBytes AppendUtf16FromUtf8(std::string_view bytes, std::u16string& out, Utf8Input input);

// The same check without the conversion, for text that stays UTF-8.
DecodedBytes CheckUtf8(std::string_view bytes, Utf8Input input);

// Appends the UTF-8 form of `text` to `out`. Returns false if `text` holds a lone surrogate,
// which UTF-8 cannot carry; it is then written as U+FFFD.
bool AppendUtf8FromUtf16(std::u16string_view text, std::string& out);

// Index of the first surrogate in `text` without its partner, or npos if there is none.
std::size_t FindLoneSurrogate(std::u16string_view text);

// The characters in UTF-8 `text`: its bytes that do not continue a sequence, so that a byte that
// is not UTF-8 counts as one.
std::size_t CountCharacters(std::string_view text);

// Whether the one UTF-8 character `c`, from U+0080 up, is white space: NEL, the no-break space
// and the other Unicode spaces, line and paragraph separators included; U+200B is no space.
bool IsWideSpace(std::string_view c);

}  // namespace idn
