#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define IDN_HAVE_SSE2 1
#endif

namespace idn {

// Scans of list bytes, sixteen at a time where the processor offers it: most lines are a few
// dozen ASCII bytes, and a byte-at-a-time loop over them costs more than the rest of the work.

// Index of the first CR or LF in data[0, size), or `size` if there is none.
inline std::size_t FindLineBreak(const char* data, std::size_t size) {
  std::size_t i = 0;
#ifdef IDN_HAVE_SSE2
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i cr = _mm_set1_epi8('\r');
  for (; i + 16 <= size; i += 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
    const int mask =
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(block, lf), _mm_cmpeq_epi8(block, cr)));
    if (mask != 0)
      return i + static_cast<std::size_t>(std::countr_zero(static_cast<unsigned>(mask)));
  }
#endif
  for (; i < size; ++i) {
    if (data[i] == '\n' || data[i] == '\r') return i;
  }
  return size;
}

// Index of the first byte at or above 0x80 in data[0, size), or `size` if all are ASCII.
inline std::size_t FindNonAscii(const char* data, std::size_t size) {
  std::size_t i = 0;
#ifdef IDN_HAVE_SSE2
  for (; i + 16 <= size; i += 16) {
    const int mask = _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i)));
    if (mask != 0)
      return i + static_cast<std::size_t>(std::countr_zero(static_cast<unsigned>(mask)));
  }
#endif
  // A name is often shorter than a block: its tail goes eight bytes at a time.
  for (; i + 8 <= size; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, data + i, sizeof word);
    if ((word & 0x8080808080808080u) != 0) break;
  }
  for (; i < size; ++i) {
    if (static_cast<unsigned char>(data[i]) >= 0x80) return i;
  }
  return size;
}

}  // namespace idn
