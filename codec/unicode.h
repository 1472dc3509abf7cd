#pragma once
// Code points in and out of the codec's text forms. Not part of the API.
#include <cstddef>
#include <string>
#include <string_view>

namespace idn::codec {

inline bool isHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
inline bool isLowSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// The most units one code point takes.
template <typename Unit>
constexpr std::size_t MAX_UNITS_PER_POINT = 2;

// Calls `visit` with every code point of UTF-16 text; a lone surrogate stands for itself, so
// any input round-trips.
template <typename Visit>
void forEachCodePoint(std::u16string_view input, Visit visit) {
  for (std::size_t i = 0; i < input.size(); ++i) {
    char32_t c = input[i];
    if (isHighSurrogate(c) && i + 1 < input.size() && isLowSurrogate(input[i + 1])) {
      c = 0x10000 + ((c - 0xD800) << 10) + (input[i + 1] - 0xDC00);
      ++i;
    }
    visit(c);
  }
}

// Writes code points as UTF-16 into `dest`, which has room for two units each; returns the end.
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

// How many units writeCodePoints() writes for these code points.
inline std::size_t unitsFor(const char32_t* points, std::size_t count, char16_t) {
  std::size_t units = count;
  for (std::size_t i = 0; i < count; ++i) units += points[i] > 0xFFFF;
  return units;
}

}  // namespace idn::codec
