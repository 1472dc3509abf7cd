#include "text/utf8.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "text/byte_scan.h"
#include "text/name_text.h"

namespace idn {

namespace {

constexpr std::uint64_t HIGH_BITS_8 = 0x8080808080808080u;
// Any UTF-16 unit at or above 0x80 sets one of these bits.
constexpr std::uint64_t HIGH_BITS_16 = 0xFF80FF80FF80FF80u;

std::uint64_t load64(const void* p) {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);  // unaligned and aliasing-safe; compiles to one load
  return word;
}

// Units of UTF-16 text short enough to convert to UTF-8 in room for its worst case.
constexpr std::size_t SHORT_TEXT = 256;

bool isContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// The range the second byte of a sequence led by `lead` must fall in; narrower than 80..BF for
// the leads whose full range would admit overlong forms, surrogates or values above U+10FFFF.
bool secondByteFits(unsigned char lead, unsigned char second) {
  switch (lead) {
    case 0xE0:
      return second >= 0xA0 && second <= 0xBF;
    case 0xED:
      return second >= 0x80 && second <= 0x9F;
    case 0xF0:
      return second >= 0x90 && second <= 0xBF;
    case 0xF4:
      return second >= 0x80 && second <= 0x8F;
    default:
      return isContinuation(second);
  }
}

// Bytes in the sequence led by `lead`; 0 if `lead` cannot start one (continuation bytes, the
// overlong leads C0 and C1, and F5..FF which would lie above U+10FFFF).
int sequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead < 0xC2) return 0;
  if (lead < 0xE0) return 2;
  if (lead < 0xF0) return 3;
  if (lead < 0xF5) return 4;
  return 0;
}

// The length of the sequence at in[0, available) if it is whole and valid; 0 if it is invalid;
// -1 if it is valid as far as it goes but cut off. As many bytes as are there are checked, so a
// sequence that is already wrong is reported now rather than held back as merely incomplete.
int checkSequence(const unsigned char* in, std::size_t available) {
  const unsigned char lead = in[0];
  const int length = sequenceLength(lead);
  if (length == 0) return 0;
  bool fits = available < 2 || secondByteFits(lead, in[1]);
  for (int k = 2; fits && k < length && static_cast<std::size_t>(k) < available; ++k) {
    fits = isContinuation(in[k]);
  }
  if (!fits) return 0;
  return available < static_cast<std::size_t>(length) ? -1 : length;
}

}  // namespace

DecodedBytes AppendUtf16FromUtf8(std::string_view bytes, std::u16string& out, Utf8Input input) {
  const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t size = bytes.size();
  const std::size_t start = out.size();
  // A UTF-8 sequence never yields more UTF-16 units than it has bytes, so one resize covers all.
  out.resize(start + size);
  char16_t* dst = out.data() + start;
  std::size_t i = 0;
  bool invalid = false;

  while (i < size) {
    // Lists are mostly ASCII: widen 16 bytes at a time while no high bit is set.
    while (i + 16 <= size && ((load64(in + i) | load64(in + i + 8)) & HIGH_BITS_8) == 0) {
      if constexpr (std::endian::native == std::endian::little) {
        // Spread each group of four bytes into the low bytes of four half-words: four 64-bit
        // stores instead of sixteen 16-bit ones.
        for (int k = 0; k < 16; k += 4) {
          std::uint32_t four;
          std::memcpy(&four, in + i + k, sizeof four);
          std::uint64_t word = four;
          word = (word | (word << 16)) & 0x0000FFFF0000FFFFu;
          word = (word | (word << 8)) & 0x00FF00FF00FF00FFu;
          std::memcpy(dst + k, &word, sizeof word);
        }
      } else {
        for (int k = 0; k < 16; ++k) dst[k] = in[i + k];
      }
      dst += 16;
      i += 16;
    }
    if (i == size) break;

    const unsigned char lead = in[i];
    if (lead < 0x80) {
      *dst++ = lead;
      ++i;
      continue;
    }
    // Whole two- and three-byte sequences, the bulk of non-ASCII names, checked by the value
    // they make instead of lead by lead: fewer branches for the processor to guess.
    if (i + 3 <= size) {
      const unsigned char second = in[i + 1];
      const unsigned char third = in[i + 2];
      if (lead >= 0xC2 && lead < 0xE0 && isContinuation(second)) {
        *dst++ = static_cast<char16_t>(((lead & 0x1F) << 6) | (second & 0x3F));
        i += 2;
        continue;
      }
      if ((lead & 0xF0) == 0xE0 && isContinuation(second) && isContinuation(third)) {
        const char16_t c =
            static_cast<char16_t>(((lead & 0x0F) << 12) | ((second & 0x3F) << 6) | (third & 0x3F));
        if (c >= 0x800 && (c < 0xD800 || c > 0xDFFF)) {
          *dst++ = c;
          i += 3;
          continue;
        }
      }
    }
    const int length = checkSequence(in + i, size - i);
    if (length <= 0) {
      invalid = length == 0 || input == Utf8Input::Whole;
      break;
    }
    if (length == 2) {
      *dst++ = static_cast<char16_t>(((lead & 0x1F) << 6) | (in[i + 1] & 0x3F));
    } else if (length == 3) {
      *dst++ = static_cast<char16_t>(((lead & 0x0F) << 12) | ((in[i + 1] & 0x3F) << 6) |
                                     (in[i + 2] & 0x3F));
    } else {
      const std::uint32_t c = ((lead & 0x07u) << 18) | ((in[i + 1] & 0x3Fu) << 12) |
                              ((in[i + 2] & 0x3Fu) << 6) | (in[i + 3] & 0x3Fu);
      *dst++ = static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      *dst++ = static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    }
    i += length;
  }

  out.resize(static_cast<std::size_t>(dst - out.data()));
  return {i, invalid};
}

DecodedBytes CheckUtf8(std::string_view bytes, Utf8Input input) {
  const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t size = bytes.size();
  std::size_t i = 0;
  while (i < size) {
    i += FindNonAscii(bytes.data() + i, size - i);
    if (i == size) break;
    // The two- and three-byte sequences of most scripts, whose second byte may take any
    // continuation value, go without the general check.
    const unsigned char lead = in[i];
    if (i + 3 <= size && isContinuation(in[i + 1])) {
      if (lead >= 0xC2 && lead < 0xE0) {
        i += 2;
        continue;
      }
      if (lead > 0xE0 && lead < 0xF0 && lead != 0xED && isContinuation(in[i + 2])) {
        i += 3;
        continue;
      }
    }
    const int length = checkSequence(in + i, size - i);
    if (length <= 0) return {i, length == 0 || input == Utf8Input::Whole};
    i += static_cast<std::size_t>(length);
  }
  return {i, false};
}

bool AppendUtf8FromUtf16(std::u16string_view text, std::string& out) {
  const char16_t* in = text.data();
  const std::size_t size = text.size();
  // Room for one byte per unit, which all-ASCII text fills exactly; sizing a long text for the
  // worst case of three would cost more in zero-filling than the conversion itself. A label or
  // a name gets its worst case at once, so it is resized once.
  const std::size_t start = out.size();
  std::size_t pos = start;
  out.resize(pos + (size <= SHORT_TEXT ? 3 * size : size));
  char* dst = out.data();
  std::size_t i = 0;
  bool clean = true;

  while (i < size) {
    while (i + 4 <= size && (load64(in + i) & HIGH_BITS_16) == 0) {
      if constexpr (std::endian::native == std::endian::little) {
        // Four ASCII units, each in the low byte of its half-word: gather the low bytes into
        // one 32-bit store instead of four byte stores.
        std::uint64_t word = load64(in + i);
        word = (word | (word >> 8)) & 0x0000FFFF0000FFFFu;
        const auto packed = static_cast<std::uint32_t>(word | (word >> 16));
        std::memcpy(dst + pos, &packed, sizeof packed);
      } else {
        for (int k = 0; k < 4; ++k) dst[pos + k] = static_cast<char>(in[i + k]);
      }
      pos += 4;
      i += 4;
    }
    if (i == size) break;

    std::uint32_t c = in[i++];
    if (c < 0x80) {
      dst[pos++] = static_cast<char>(c);
      continue;
    }
    // Keeps one byte of room for every unit still to come, so ASCII never needs a check; grows
    // by half of this text's room at least so text of only wide characters resizes a few times,
    // not every time, and a long `out` it is appended to is not grown for a short text.
    const std::size_t needed = pos + 4 + (size - i);
    if (needed > out.size()) {
      out.resize(std::max(needed, out.size() + (out.size() - start) / 2));
      dst = out.data();
    }
    if (c < 0x800) {
      dst[pos++] = static_cast<char>(0xC0 | (c >> 6));
      dst[pos++] = static_cast<char>(0x80 | (c & 0x3F));
      continue;
    }
    if (c >= 0xD800 && c <= 0xDFFF) {
      if (c <= 0xDBFF && i < size && in[i] >= 0xDC00 && in[i] <= 0xDFFF) {
        c = 0x10000 + ((c - 0xD800) << 10) + (in[i++] - 0xDC00);
        dst[pos++] = static_cast<char>(0xF0 | (c >> 18));
        dst[pos++] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        dst[pos++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        dst[pos++] = static_cast<char>(0x80 | (c & 0x3F));
        continue;
      }
      clean = false;
      c = 0xFFFD;
    }
    dst[pos++] = static_cast<char>(0xE0 | (c >> 12));
    dst[pos++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    dst[pos++] = static_cast<char>(0x80 | (c & 0x3F));
  }

  out.resize(pos);
  return clean;
}

std::size_t FindLoneSurrogate(std::u16string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    if (unit < 0xD800 || unit > 0xDFFF) continue;
    if (unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      ++i;
      continue;
    }
    return i;
  }
  return std::u16string_view::npos;
}

std::size_t CountCharacters(std::string_view text) {
  std::size_t characters = 0;
  for (const char c : text) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return characters;
}

bool IsWideSpace(std::string_view s) {
  // Every wide space takes two or three bytes; other bytes, or bytes that are not one character
  // in its shortest form, are none.
  const auto continues = [&s](std::size_t j) {
    return (static_cast<unsigned char>(s[j]) & 0xC0) == 0x80;
  };
  const auto bits = [&s](std::size_t j) { return char32_t{static_cast<unsigned char>(s[j])}; };
  char32_t c;
  if (s.size() == 2 && bits(0) >= 0xC2 && bits(0) < 0xE0 && continues(1)) {
    c = (bits(0) & 0x1F) << 6 | (bits(1) & 0x3F);
  } else if (s.size() == 3 && bits(0) >= 0xE0 && bits(0) < 0xF0 && continues(1) && continues(2)) {
    c = (bits(0) & 0x0F) << 12 | (bits(1) & 0x3F) << 6 | (bits(2) & 0x3F);
    if (c < 0x800) return false;
  } else {
    return false;
  }
  return IsWhiteSpace(c);
}

}  // namespace idn
