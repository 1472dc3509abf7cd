/*
 * Walks UTF-16 text by code point and names by label, for the bidi and look-alike checks.
 * NextCodePoint and NextLabel both move the caller's index, so a loop over them must not step it
 * as well.
 */
#include "idna/code_points.h"

#include <unicode/uchar.h>

namespace idn {

char32_t NextCodePoint(std::u16string_view text, std::size_t& i) {
  const char32_t c = text[i++];
  if (c >= 0xD800 && c <= 0xDBFF && i < text.size() && text[i] >= 0xDC00 && text[i] <= 0xDFFF) {
    // U+1F600 is D83D DE00: 0x10000 + (0x3D << 10) + 0x200.
    return 0x10000 + ((c - 0xD800) << 10) + (text[i++] - 0xDC00);
  }
  return c;
}

namespace {

// Holds a character whose bidi class `rightToLeft` accepts.
template <typename Accept>
bool holdsDirection(std::u16string_view text, Accept rightToLeft) {
  for (std::size_t i = 0; i < text.size();) {
    if (rightToLeft(u_charDirection(static_cast<UChar32>(NextCodePoint(text, i))))) return true;
  }
  return false;
}

}  // namespace

bool HoldsRightToLeftLetter(std::u16string_view text) {
  return holdsDirection(text, [](UCharDirection direction) {
    return direction == U_RIGHT_TO_LEFT || direction == U_RIGHT_TO_LEFT_ARABIC;
  });
}

bool IsBidiLabel(std::u16string_view text) {
  return holdsDirection(text, [](UCharDirection direction) {
    return direction == U_RIGHT_TO_LEFT || direction == U_RIGHT_TO_LEFT_ARABIC ||
           direction == U_ARABIC_NUMBER;
  });
}

std::string LabelName(std::size_t number) { return "label " + std::to_string(number); }

std::u16string AsciiLowered(std::u16string_view text) {
  std::u16string lower(text);
  for (char16_t& c : lower) c = c >= u'A' && c <= u'Z' ? c + (u'a' - u'A') : c;
  return lower;
}

std::u16string_view NextLabel(std::u16string_view name, std::size_t& begin) {
  std::size_t end = begin;
  while (end < name.size() && !IsFullStop(name[end])) ++end;
  const std::u16string_view label = name.substr(begin, end - begin);
  // Steps past the full stop, or to size() + 1 after the last label, so callers loop while begin
  // <= size(). "a." thus gives "a" and then an empty label; a further call would make substr
  // throw.
  begin = end + 1;
  return label;
}

}  // namespace idn
