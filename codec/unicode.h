#pragma once
// Code points in and out of the codec's two text forms, UTF-16 and UTF-8. Not part of the API.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace idn::codec {

inline bool isHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
inline bool isLowSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Throw PunycodeError; out of line, as fail() is.
[[noreturn, gnu::cold, gnu::noinline]] void failNotUtf8(std::size_t position);
[[noreturn, gnu::cold, gnu::noinline]] void failLoneSurrogate(char32_t unit);

// The most units one code point takes.
template <typename Unit>
constexpr std::size_t MAX_UNITS_PER_POINT = sizeof(Unit) == 1 ? 4 : 2;

// UTF-16: a surrogate pair is one code point; a lone surrogate stands for itself, so any input
// round-trips. `length` is set to the units read.
inline char32_t codePointAt(std::u16string_view text, std::size_t i, std::size_t& length) {
  const char32_t c = text[i];
  if (isHighSurrogate(c) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
    length = 2;
    return 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
  }
  length = 1;
  return c;
}

// UTF-8: throws on any sequence UTF-8 does not allow (overlong forms, surrogates, values above
// U+10FFFF, a cut-off sequence).
inline char32_t codePointAt(std::string_view text, std::size_t i, std::size_t& length) {
  const auto byte = [&](std::size_t j) { return static_cast<unsigned char>(text[j]); };
  const unsigned char lead = byte(i);
  if (lead < 0x80) {
    length = 1;
    return lead;
  }
  char32_t c;
  char32_t least;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, c = lead & 0x1F, least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, c = lead & 0x0F, least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, c = lead & 0x07, least = 0x10000;
  } else {
    failNotUtf8(i);
  }
  if (text.size() - i < length) failNotUtf8(i);
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) failNotUtf8(i);
    c = c << 6 | (byte(i + k) & 0x3F);
  }
  if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) failNotUtf8(i);
  return c;
}

// Calls `visit` with every code point of `input`.
template <typename Unit, typename Visit>
void forEachCodePoint(std::basic_string_view<Unit> input, Visit visit) {
  for (std::size_t i = 0; i < input.size();) {
    std::size_t length;
    visit(codePointAt(input, i, length));
    i += length;
  }
}

// At most `limit` code points? Counted without decoding: a UTF-8 sequence has one byte that is
// no continuation byte, and a label that is not UTF-8 fails later, when it is read.
inline bool atMostCodePoints(std::u16string_view text, std::size_t limit) {
  return text.size() <= limit;  // a unit holds at most one code point, and most labels hold one
}
inline bool atMostCodePoints(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return true;
  if (text.size() > 4 * limit) return false;
  std::size_t count = 0;
  for (const char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count <= limit;
}

// Writes code points as UTF-16 into `dest`, which has room for two units each; returns the end.
// Lone surrogates are written as they are.
inline char16_t* writeCodePoints(const char32_t* points, std::size_t count, char16_t* dest) {
  for (std::size_t i = 0; i < count; ++i) {
    const char32_t c = points[i];
    if (c > 0xFFFF) {
      *dest++ = static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      *dest++ = static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      *dest++ = static_cast<char16_t>(c);
    }
  }
  return dest;
}

// Writes code points as UTF-8 into `dest`, which has room for four bytes each; returns the end.
// A high and a low surrogate side by side are the character they form, as in UTF-16; a lone
// surrogate throws, as UTF-8 cannot carry it.
inline char* writeCodePoints(const char32_t* points, std::size_t count, char* dest) {
  const auto put = [&dest](uint32_t bits) { *dest++ = static_cast<char>(bits); };
  for (std::size_t i = 0; i < count; ++i) {
    char32_t c = points[i];
    if (c < 0x80) {
      put(c);
      continue;
    }
    if (c < 0x800) {
      put(0xC0 | c >> 6);
    } else {
      if (c >= 0xD800 && c <= 0xDFFF) {
        if (!isHighSurrogate(c) || i + 1 == count || !isLowSurrogate(points[i + 1])) {
          failLoneSurrogate(c);
        }
        c = 0x10000 + ((c - 0xD800) << 10) + (points[++i] - 0xDC00);
      }
      if (c < 0x10000) {
        put(0xE0 | c >> 12);
      } else {
        put(0xF0 | c >> 18);
        put(0x80 | ((c >> 12) & 0x3F));
      }
      put(0x80 | ((c >> 6) & 0x3F));
    }
    put(0x80 | (c & 0x3F));
  }
  return dest;
}

// How many units writeCodePoints() writes for these code points (UTF-16 or UTF-8, after
// `Unit`).
template <typename Unit>
std::size_t unitsFor(const char32_t* points, std::size_t count) {
  std::size_t units = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const char32_t c = points[i];
    if constexpr (sizeof(Unit) == 2) {
      units += c > 0xFFFF ? 2 : 1;
    } else if (isHighSurrogate(c) && i + 1 < count && isLowSurrogate(points[i + 1])) {
      units += 4;
      ++i;
    } else {
      units += c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
    }
  }
  return units;
}

// Throws if UTF-16 `text` holds a surrogate without its partner, which is not text.
inline void requireNoLoneSurrogate(std::u16string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if ((c & 0xF800) != 0xD800) continue;
    if (!isHighSurrogate(c) || i + 1 == text.size() || !isLowSurrogate(text[i + 1])) {
      failLoneSurrogate(c);
    }
    ++i;
  }
}

}  // namespace idn::codec
