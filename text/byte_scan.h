#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define IDN_HAVE_SSE2 1
#endif

namespace idn {

// Scans of list bytes, sixteen at a time where the processor offers it (SSE2 is in every
// x86-64), else and for short texts eight at a time in a 64-bit word: most lines are a few dozen
// ASCII bytes, and a byte-at-a-time loop over them costs more than the rest of their conversion.

namespace scan {

static_assert(std::endian::native == std::endian::little, "words are read low byte first");

constexpr std::uint64_t ONES = 0x0101010101010101u;
constexpr std::uint64_t HIGHS = 0x8080808080808080u;

// The high bit of each byte of `word` that is `c`. A byte above a match may be marked too, by
// the borrow, but never one below it: the lowest mark is always right.
inline std::uint64_t equal(std::uint64_t word, unsigned char c) {
  const std::uint64_t v = word ^ (ONES * c);
  return (v - ONES) & ~v & HIGHS;
}
// The same for any of the bytes `cs`.
template <typename... C>
inline std::uint64_t equalAny(std::uint64_t word, C... cs) {
  return (equal(word, static_cast<unsigned char>(cs)) | ...);
}
inline std::uint64_t high(std::uint64_t word) { return word & HIGHS; }
// The high bit of each byte of `word` below `c`, which is at most 0x80; as for equal(), a byte
// above a match may be marked too.
inline std::uint64_t below(std::uint64_t word, unsigned char c) {
  return (word - ONES * c) & ~word & HIGHS;
}

inline std::uint64_t load(const char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

// The `size` (below 8) bytes at `p` as the low bytes of a word, from overlapping loads.
inline std::uint64_t loadShort(const char* p, std::size_t size) {
  const auto byte = [p](std::size_t j) { return std::uint64_t{static_cast<unsigned char>(p[j])}; };
  if (size >= 4) {
    std::uint32_t first, last;
    std::memcpy(&first, p, 4);
    std::memcpy(&last, p + size - 4, 4);
    return first | (std::uint64_t{last} << (8 * (size - 4)));
  }
  if (size == 0) return 0;
  return byte(0) | (byte(size / 2) << (8 * (size / 2))) | (byte(size - 1) << (8 * (size - 1)));
}

#ifdef IDN_HAVE_SSE2
inline unsigned equal(__m128i block, char c) {
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_set1_epi8(c))));
}
// The bytes compared first and their marks taken once.
template <typename... C>
inline unsigned equalAny(__m128i block, C... cs) {
  __m128i any = _mm_setzero_si128();
  ((any = _mm_or_si128(any, _mm_cmpeq_epi8(block, _mm_set1_epi8(static_cast<char>(cs))))), ...);
  return static_cast<unsigned>(_mm_movemask_epi8(any));
}
inline unsigned high(__m128i block) { return static_cast<unsigned>(_mm_movemask_epi8(block)); }
inline unsigned below(__m128i block, unsigned char c) {
  const __m128i limit = _mm_set1_epi8(static_cast<char>(c - 1));
  return static_cast<unsigned>(
      _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(block, limit), block)));
}
#endif

// The index of the first byte of data[0, size) that the masks mark, or `size`. `mask` is called
// with blocks of sixteen bytes, giving a bit for each marked byte, and with words of eight,
// giving its high bit. A text of sixteen bytes or more ends in a block that overlaps the one
// before; a shorter one is read in words, the last filled up with zeros, which no mask marks.
// (A byte at or past the end is never marked: the zeros match nothing.)
template <typename Mask>
[[gnu::always_inline]] inline std::size_t find(const char* data, std::size_t size, Mask mask) {
  std::size_t i = 0;
#ifdef IDN_HAVE_SSE2
  if (size >= 16) {
    const auto at = [data](std::size_t j) {
      return _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + j));
    };
    for (; i + 16 <= size; i += 16) {
      const unsigned marks = mask(at(i));
      if (marks != 0) return i + static_cast<std::size_t>(std::countr_zero(marks));
    }
    if (i == size) return size;
    const std::size_t last = size - 16;
    const unsigned seen = (1u << (i - last)) - 1;
    const unsigned marks = mask(at(last)) & ~seen;
    return marks != 0 ? last + static_cast<std::size_t>(std::countr_zero(marks)) : size;
  }
#endif
  const auto firstMarked = [](std::uint64_t marks) {
    return static_cast<std::size_t>(std::countr_zero(marks)) / 8;
  };
  for (; i + 8 <= size; i += 8) {
    const std::uint64_t marks = mask(load(data + i));
    if (marks != 0) return i + firstMarked(marks);
  }
  if (i == size) return size;
  // The last bytes in whole loads, never one at a time through memory: a word put together on
  // the stack byte by byte waits for every store before it can be read.
  const std::size_t left = size - i;
  const std::uint64_t tail =
      size >= 8 ? load(data + size - 8) >> (8 * (8 - left)) : loadShort(data + i, left);
  const std::uint64_t marks = mask(tail);
  return marks != 0 ? i + firstMarked(marks) : size;
}

// A bit for each byte of data[0, size), size at most 64, that `mask` (as for find()) marks: bit j
// for data[j]. A zero byte must not be marked. A scan that stops at many bytes close together
// (the quotes and line breaks of a table) walks through the bits of a window rather than starting
// a find() at each.
template <typename Mask>
[[gnu::always_inline]] inline std::uint64_t bits(const char* data, std::size_t size, Mask mask) {
#ifdef IDN_HAVE_SSE2
  const auto at = [](const char* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  };
  // A text shorter than the window (most names are) is read in blocks that overlap at its end
  // rather than copied into a window of zeros, which costs more than the scan.
  if (size < 16) {
    alignas(16) char block[16] = {};
    std::memcpy(block, data, size);
    return mask(at(block));
  }
  if (size > 64) size = 64;
  std::uint64_t marks = 0;
  std::size_t j = 0;
  for (; j + 16 <= size; j += 16) marks |= std::uint64_t{mask(at(data + j))} << j;
  if (j < size) marks |= std::uint64_t{mask(at(data + size - 16))} << (size - 16);
  return marks;
#else
  // One byte in a word of zeros: nothing below it can borrow, so its high bit is exact.
  std::uint64_t marks = 0;
  for (std::size_t j = 0; j < size; ++j) {
    const std::uint64_t byte = static_cast<unsigned char>(data[j]);
    if (mask(byte) & 0x80) marks |= std::uint64_t{1} << j;
  }
  return marks;
#endif
}

// Copies data[0, size) to `to` and says whether `mask` (as for find()) marks a byte of it. Up to
// eight bytes past to[size] may be written over. One load of each block serves both the copy
// and the scan: a record's fields are copied where most need no escaping, which would otherwise
// take a scan before the copy.
template <typename Mask>
[[gnu::always_inline]] inline bool copy(char* to, const char* data, std::size_t size, Mask mask) {
#ifdef IDN_HAVE_SSE2
  if (size >= 16) {
    const auto move = [&](std::size_t j) {
      const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + j));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to + j), block);
      return mask(block);
    };
    unsigned marks = 0;
    std::size_t i = 0;
    for (; i + 16 <= size; i += 16) marks |= move(i);
    if (i < size) marks |= move(size - 16);
    return marks != 0;
  }
#endif
  const auto move = [&](std::size_t j) {
    const std::uint64_t word = load(data + j);
    std::memcpy(to + j, &word, sizeof word);
    return mask(word);
  };
  if (size >= 8) {
    std::uint64_t marks = 0;
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) marks |= move(i);
    if (i < size) marks |= move(size - 8);
    return marks != 0;
  }
  // The zeros above the bytes may be marked: only the bytes' own marks count.
  const std::uint64_t word = loadShort(data, size);
  std::memcpy(to, &word, sizeof word);
  return (mask(word) & ((std::uint64_t{1} << (8 * size)) - 1)) != 0;
}

// A mask for copy() that marks nothing.
inline constexpr auto NOTHING = [](auto bytes) { return decltype(high(bytes)){0}; };

}  // namespace scan

// Index of the first CR or LF in data[0, size), or `size` if there is none.
inline std::size_t FindLineBreak(const char* data, std::size_t size) {
  return scan::find(data, size,
                    [](auto bytes) { return scan::equal(bytes, '\n') | scan::equal(bytes, '\r'); });
}

// The line breaks in data[0, size): each LF, and each CR that no LF follows (a CR LF is one).
// The reader counts them in every chunk it hands out, so they are counted sixteen bytes at a
// time rather than a line at a time.
inline std::size_t CountLineBreaks(const char* data, std::size_t size) {
  std::size_t breaks = 0;
  std::size_t i = 0;
#ifdef IDN_HAVE_SSE2
  const auto at = [data](std::size_t j) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + j));
  };
  const __m128i lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r'), zero = _mm_setzero_si128();
  __m128i sums = zero;  // two 64-bit sums
  bool crs = false;
  while (i + 17 <= size) {
    // Each byte of `counts` counts its place's breaks in up to 255 blocks. Most texts hold no
    // CR: their LFs alone are counted, until a run of blocks shows one; that run and the rest are
    // counted again with the block one byte on, which tells which CRs an LF follows.
    __m128i counts = zero;
    if (!crs) {
      const std::size_t start = i;
      __m128i seen = zero;
      for (int blocks = 0; blocks < 255 && i + 17 <= size; ++blocks, i += 16) {
        const __m128i block = at(i);
        counts = _mm_sub_epi8(counts, _mm_cmpeq_epi8(block, lf));
        seen = _mm_or_si128(seen, _mm_cmpeq_epi8(block, cr));
      }
      if (_mm_movemask_epi8(seen) == 0) {
        sums = _mm_add_epi64(sums, _mm_sad_epu8(counts, zero));
        continue;
      }
      crs = true;
      i = start;
      counts = zero;
    }
    for (int blocks = 0; blocks < 255 && i + 17 <= size; ++blocks, i += 16) {
      const __m128i block = at(i);
      const __m128i lineFeeds = _mm_cmpeq_epi8(block, lf);
      const __m128i loneCrs =
          _mm_andnot_si128(_mm_cmpeq_epi8(at(i + 1), lf), _mm_cmpeq_epi8(block, cr));
      counts = _mm_sub_epi8(counts, _mm_or_si128(lineFeeds, loneCrs));
    }
    sums = _mm_add_epi64(sums, _mm_sad_epu8(counts, zero));
  }
  std::uint64_t halves[2];
  _mm_storeu_si128(reinterpret_cast<__m128i*>(halves), sums);
  breaks = static_cast<std::size_t>(halves[0] + halves[1]);
#endif
  for (;;) {
    i += FindLineBreak(data + i, size - i);
    if (i == size) return breaks;
    ++breaks;
    i += data[i] == '\r' && i + 1 < size && data[i + 1] == '\n' ? 2 : 1;
  }
}

// Index of the first byte at or above 0x80 in data[0, size), or `size` if all are ASCII.
inline std::size_t FindNonAscii(const char* data, std::size_t size) {
  return scan::find(data, size, [](auto bytes) { return scan::high(bytes); });
}

namespace scan {

// The high bit of each byte of `bytes` that is 'A' to 'Z'; of a word, only ASCII bytes count.
template <typename Bytes>
inline auto upper(Bytes bytes) {
  if constexpr (std::is_same_v<Bytes, std::uint64_t>) {
    // Bytes below 0x80 carry nothing into the next one: the high bits say it exactly.
    return (bytes + ONES * (0x80 - 'A')) & ~(bytes + ONES * (0x80 - 'Z' - 1)) & HIGHS;
  } else {
    return below(bytes, 'Z' + 1) & ~below(bytes, 'A');
  }
}

}  // namespace scan

// Index of the first of 'A' to 'Z' in the ASCII data[0, size), or `size` if there is none.
inline std::size_t FindUpperAscii(const char* data, std::size_t size) {
  return scan::find(data, size, [](auto bytes) { return scan::upper(bytes); });
}

// Index of the first byte at or above 0x80, or of 'A' to 'Z', in data[0, size), or `size`.
inline std::size_t FindNonAsciiOrUpper(const char* data, std::size_t size) {
  return scan::find(data, size, [](auto bytes) {
    if constexpr (std::is_same_v<decltype(bytes), std::uint64_t>) {
      return scan::high(bytes) | scan::upper(bytes & ~scan::HIGHS);
    } else {
      return scan::high(bytes) | scan::upper(bytes);
    }
  });
}

// Where a label may end in data[0, size): the index of the first full stop, or of E3 or EF,
// which lead the other dots in UTF-8, or `size`; and whether a byte before it is not ASCII.
// One pass finds both, since a label's scan would otherwise be followed by another.
struct LabelEnd {
  std::size_t at;
  bool nonAscii;
};

inline LabelEnd FindLabelEnd(const char* data, std::size_t size) {
  bool nonAscii = false;
  const std::size_t at = scan::find(data, size, [&nonAscii](auto bytes) {
    const auto stops =
        scan::equal(bytes, '.') | scan::equal(bytes, '\xE3') | scan::equal(bytes, '\xEF');
    // Only the bytes below the first stop belong to the label.
    const decltype(stops) below = stops != 0 ? (stops & (0 - stops)) - 1 : ~decltype(stops){0};
    nonAscii = nonAscii || (scan::high(bytes) & below) != 0;
    return stops;
  });
  return {at, nonAscii};
}

}  // namespace idn
