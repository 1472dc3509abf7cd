/*
 * Turns raw UTF-16 or UTF-32 bytes of either byte order into UTF-16 units appended to the caller's
 * string. Both decoders grow the string to the most the bytes could need, write through a pointer,
 * and trim it on the way out. They keep nothing between calls, so a caller has to put the
 * unconsumed tail in front of the next bytes.
 */
#include "files/utf_decoders.h"

#include <cstdint>

namespace idn {

namespace {

std::uint32_t read16(const unsigned char* p, bool bigEndian) {
  return bigEndian ? (p[0] << 8) | p[1] : p[0] | (p[1] << 8);
}

std::uint32_t read32(const unsigned char* p, bool bigEndian) {
  // The top byte is widened first, as it would otherwise promote to int, where shifting 0x80 or
  // more by 24 overflows.
  return bigEndian ? (std::uint32_t{p[0]} << 24) | (p[1] << 16) | (p[2] << 8) | p[3]
                   : p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t{p[3]} << 24);
}

}  // namespace

DecodedUnits AppendUtf16FromUtf16Bytes(std::string_view bytes, bool bigEndian,
                                       std::u16string& out) {
  const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t size = bytes.size();
  const std::size_t start = out.size();
  out.resize(start + size / 2);
  char16_t* dst = out.data() + start;
  // No room reserved for the rest is left behind, where a caller would take it for text.
  const auto stop = [&](std::size_t at, const char* why) {
    out.resize(static_cast<std::size_t>(dst - out.data()));
    return DecodedUnits{at, why};
  };
  std::size_t i = 0;
  while (i + 2 <= size) {
    const std::uint32_t unit = read16(in + i, bigEndian);
    if (unit < 0xD800 || unit > 0xDFFF) {
      *dst++ = static_cast<char16_t>(unit);
      i += 2;
      continue;
    }
    if (unit >= 0xDC00) return stop(i, "lone surrogate");
    if (i + 4 > size) break;  // its partner may open the next piece
    const std::uint32_t low = read16(in + i + 2, bigEndian);
    // The fault is placed at the high surrogate, and neither unit is written.
    if (low < 0xDC00 || low > 0xDFFF) return stop(i, "lone surrogate");
    *dst++ = static_cast<char16_t>(unit);
    *dst++ = static_cast<char16_t>(low);
    i += 4;
  }
  // Up to three bytes can be left: an odd one, or a high surrogate with at most one byte after it.
  return stop(i, nullptr);
}

DecodedUnits AppendUtf16FromUtf32Bytes(std::string_view bytes, bool bigEndian,
                                       std::u16string& out) {
  const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t size = bytes.size();
  const std::size_t start = out.size();
  // Four bytes give at most two units, a surrogate pair.
  out.resize(start + size / 4 * 2);
  char16_t* dst = out.data() + start;
  const auto stop = [&](std::size_t at, const char* why) {
    out.resize(static_cast<std::size_t>(dst - out.data()));
    return DecodedUnits{at, why};
  };
  std::size_t i = 0;
  for (; i + 4 <= size; i += 4) {
    const std::uint32_t c = read32(in + i, bigEndian);
    if (c >= 0xD800 && c <= 0xDFFF) return stop(i, "surrogate");
    if (c > 0x10FFFF) return stop(i, "beyond U+10FFFF");
    // U+1F600 becomes D83D DE00: 0xF600 >> 10 is 0x3D, and its low ten bits are 0x200.
    if (c < 0x10000) {
      *dst++ = static_cast<char16_t>(c);
    } else {
      *dst++ = static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      *dst++ = static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    }
  }
  return stop(i, nullptr);
}

}  // namespace idn
