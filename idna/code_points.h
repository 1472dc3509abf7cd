#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace idn {

// The code point starting at text[i]; `i` moves past it. A lone surrogate stands for itself.
char32_t NextCodePoint(std::u16string_view text, std::size_t& i);

// "U+2615", as a message names a character.
std::string CodePointName(char32_t c);

// The labels of a name, between the full stops a name may be written with (the ASCII one, the
// ideographic, fullwidth and halfwidth ideographic ones), as views into `name`.
std::u16string_view NextLabel(std::u16string_view name, std::size_t& begin);

bool IsFullStop(char16_t c);

// True if the label starts with "xn--", in either case.
bool HasAcePrefix(std::u16string_view label);

// `text` with its ASCII capitals lowered; other characters stay as they are.
std::u16string AsciiLowered(std::u16string_view text);

}  // namespace idn
