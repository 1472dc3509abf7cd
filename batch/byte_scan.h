#pragma once
#include <bit>
#include <cstddef>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define IDN_HAVE_SSE2 1
#endif

namespace idn {

// Scans of list bytes, sixteen at a time where the processor offers it (SSE2 is in every
// x86-64): most lines are a few dozen ASCII bytes, and a byte-at-a-time loop over them costs
// more than the rest of their conversion.

namespace scan {

template <typename IsWanted>
std::size_t bytewise(const char* data, std::size_t size, IsWanted isWanted) {
  for (std::size_t i = 0; i < size; ++i) {
    if (isWanted(static_cast<unsigned char>(data[i]))) return i;
  }
  return size;
}

#ifdef IDN_HAVE_SSE2
// The index of the first byte of data[0, size) that `isWanted` accepts, or `size`; `blockMask`
// gives a bit for each of them in a block of sixteen. A text of sixteen bytes or more ends in a
// block that overlaps the one before, so no byte is left to the byte-at-a-time loop.
template <typename BlockMask, typename IsWanted>
std::size_t find(const char* data, std::size_t size, BlockMask blockMask, IsWanted isWanted) {
  if (size < 16) return bytewise(data, size, isWanted);
  const auto at = [data](std::size_t i) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
  };
  std::size_t i = 0;
  for (; i + 16 <= size; i += 16) {
    const unsigned mask = blockMask(at(i));
    if (mask != 0) return i + static_cast<std::size_t>(std::countr_zero(mask));
  }
  if (i == size) return size;
  const std::size_t last = size - 16;
  const unsigned seen = (1u << (i - last)) - 1;
  const unsigned mask = blockMask(at(last)) & ~seen;
  return mask != 0 ? last + static_cast<std::size_t>(std::countr_zero(mask)) : size;
}

inline unsigned equal(__m128i block, char c) {
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_set1_epi8(c))));
}
inline unsigned high(__m128i block) { return static_cast<unsigned>(_mm_movemask_epi8(block)); }
#endif

}  // namespace scan

// Index of the first CR or LF in data[0, size), or `size` if there is none.
inline std::size_t FindLineBreak(const char* data, std::size_t size) {
  const auto isBreak = [](unsigned char c) { return c == '\n' || c == '\r'; };
#ifdef IDN_HAVE_SSE2
  const auto breaks = [](__m128i b) { return scan::equal(b, '\n') | scan::equal(b, '\r'); };
  return scan::find(data, size, breaks, isBreak);
#else
  return scan::bytewise(data, size, isBreak);
#endif
}

// Index of the first byte at or above 0x80 in data[0, size), or `size` if all are ASCII.
inline std::size_t FindNonAscii(const char* data, std::size_t size) {
  const auto isHigh = [](unsigned char c) { return c >= 0x80; };
#ifdef IDN_HAVE_SSE2
  return scan::find(data, size, scan::high, isHigh);
#else
  return scan::bytewise(data, size, isHigh);
#endif
}

// Index of the first byte in data[0, size) that may end a label: a full stop, or E3 or EF,
// which lead the other dots in UTF-8; or `size`.
inline std::size_t FindLabelEnd(const char* data, std::size_t size) {
  const auto mayEnd = [](unsigned char c) { return c == '.' || c == 0xE3 || c == 0xEF; };
#ifdef IDN_HAVE_SSE2
  const auto ends = [](__m128i b) {
    return scan::equal(b, '.') | scan::equal(b, '\xE3') | scan::equal(b, '\xEF');
  };
  return scan::find(data, size, ends, mayEnd);
#else
  return scan::bytewise(data, size, mayEnd);
#endif
}

}  // namespace idn
