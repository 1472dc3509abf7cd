#pragma once
// The small rules of names that every room shares, from the codec up: the ACE prefix, the four
// full stops, how a message names a character. Standard C++ only, in this header alone.
#include <cstddef>
#include <string>
#include <string_view>

namespace idn {

// The prefix of a label in ACE form. The standards compare it without regard to case.
inline constexpr std::string_view ACE_PREFIX = "xn--";
inline constexpr std::u16string_view ACE_PREFIX_UTF16 = u"xn--";

// True if `label` starts with the ACE prefix in either case, "xn--" alone included: it claims to
// be in ACE form, which the standards and the look-alike check judge.
template <typename Unit>
constexpr bool HasAcePrefix(std::basic_string_view<Unit> label) {
  if (label.size() < ACE_PREFIX.size()) return false;
  for (std::size_t j = 0; j < ACE_PREFIX.size(); ++j) {
    Unit c = label[j];
    if (c >= 'A' && c <= 'Z') c = static_cast<Unit>(c + ('a' - 'A'));
    if (c != static_cast<Unit>(ACE_PREFIX[j])) return false;
  }
  return true;
}
constexpr bool HasAcePrefix(std::string_view label) { return HasAcePrefix<char>(label); }
constexpr bool HasAcePrefix(std::u16string_view label) { return HasAcePrefix<char16_t>(label); }

// True if `label` holds something after the ACE prefix: what plain decoding turns into Unicode.
// A bare "xn--" stays as it is written.
template <typename Unit>
constexpr bool IsAceLabel(std::basic_string_view<Unit> label) {
  return label.size() > ACE_PREFIX.size() && HasAcePrefix(label);
}

// The label separators: the full stop, and the ideographic, fullwidth and halfwidth ideographic
// full stops (U+3002, U+FF0E, U+FF61), which RFC 3490 names as dots too.
constexpr bool IsFullStop(char32_t c) {
  return c == '.' || c == 0x3002 || c == 0xFF0E || c == 0xFF61;
}

// How many units of a label separator start at text[j], or 0.
inline std::size_t FullStopAt(std::u16string_view text, std::size_t j) {
  return IsFullStop(text[j]) ? 1 : 0;
}
inline std::size_t FullStopAt(std::string_view text, std::size_t j) {
  const unsigned char c = static_cast<unsigned char>(text[j]);
  if (c == '.') return 1;
  if (c != 0xE3 && c != 0xEF) return 0;  // the leads of the three wide ones
  const std::string_view three = text.substr(j, 3);
  return three == "\xE3\x80\x82" || three == "\xEF\xBC\x8E" || three == "\xEF\xBD\xA1" ? 3 : 0;
}

// White space, which a list's lines are trimmed of: ASCII's tab to carriage return and space,
// NEL, the no-break space and the other Unicode spaces, line and paragraph separators included.
// U+200B is no space. The list core's UTF-8 trimming and the window's UTF-16 lines both ask this.
constexpr bool IsWhiteSpace(char32_t c) {
  if (c <= 0x20) return c == 0x20 || (c >= 0x09 && c <= 0x0D);
  if (c < 0x85) return false;
  return c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 ||
         c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// True if a line of a list, in UTF-16 as the window holds it, gives no name: it holds white space
// alone, perhaps with the byte-order marks (U+FEFF) that joining files leaves. The list core
// drops a UTF-8 line alike, when TrimLine() leaves nothing of it.
constexpr bool IsBlankLine(std::u16string_view line) {
  for (const char16_t c : line) {
    if (!IsWhiteSpace(c) && c != 0xFEFF) return false;
  }
  return true;
}

// Appends "U+2615", as a message names a character: four hex digits at least, in capitals.
// By hand, as a list of failing names has it in nearly every reason.
inline void AppendCodePointName(char32_t c, std::string& out) {
  constexpr std::string_view DIGITS = "0123456789ABCDEF";
  int digits = 4;
  while (digits < 8 && (c >> (4 * digits)) != 0) ++digits;
  out += "U+";
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) out += DIGITS[(c >> shift) & 0xF];
}

inline std::string CodePointName(char32_t c) {
  std::string name;
  AppendCodePointName(c, name);
  return name;
}

}  // namespace idn
