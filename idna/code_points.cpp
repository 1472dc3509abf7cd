#include "idna/code_points.h"

#include <cstdio>

namespace idn {

char32_t NextCodePoint(std::u16string_view text, std::size_t& i) {
  const char32_t c = text[i++];
  if (c >= 0xD800 && c <= 0xDBFF && i < text.size() && text[i] >= 0xDC00 && text[i] <= 0xDFFF) {
    return 0x10000 + ((c - 0xD800) << 10) + (text[i++] - 0xDC00);
  }
  return c;
}

std::string CodePointName(char32_t c) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
  return text;
}

bool IsFullStop(char16_t c) {
  return c == u'.' || c == u'\u3002' || c == u'\uFF0E' || c == u'\uFF61';
}

bool HasAcePrefix(std::u16string_view label) {
  return label.size() >= 4 && (label[0] | 0x20) == u'x' && (label[1] | 0x20) == u'n' &&
         label[2] == u'-' && label[3] == u'-';
}

std::u16string AsciiLowered(std::u16string_view text) {
  std::u16string lower(text);
  for (char16_t& c : lower) c = c >= u'A' && c <= u'Z' ? c + (u'a' - u'A') : c;
  return lower;
}

std::u16string_view NextLabel(std::u16string_view name, std::size_t& begin) {
  std::size_t end = begin;
  while (end < name.size() && !IsFullStop(name[end])) ++end;
  const std::u16string_view label = name.substr(begin, end - begin);
  begin = end + 1;
  return label;
}

}  // namespace idn
