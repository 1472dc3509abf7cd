#pragma once
// The codec's parameters and its numbers: digits, the generalized variable-length integers and
// the bias that adapts to them. Shared by the encoder and the decoder, not part of the API.
#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace idn::codec {

constexpr int32_t TMIN = 1;
constexpr int32_t TMAX = 26;
constexpr int32_t BASE = 36;
constexpr int32_t INITIAL_N = 128;
constexpr int32_t INITIAL_BIAS = 72;
constexpr int32_t DAMP = 700;
constexpr int32_t SKEW = 38;
constexpr char DELIMITER = '-';

constexpr int32_t MAXINT = std::numeric_limits<int32_t>::max();
constexpr char32_t MAX_CODE_POINT = 0x10FFFF;
// The most digits one delta can take: every digit divides what is left by at least 10.
constexpr int32_t MAX_DIGITS_PER_POINT = 11;

// Throws PunycodeError; kept out of line so building a message costs the hot loops nothing.
[[noreturn, gnu::cold, gnu::noinline]] void fail(const std::string& message);

inline bool isBasic(char32_t c) { return c < 0x80; }

// ceil(2^40 / d): for x below 2^24 and d up to 256, (x * RECIPROCALS[d]) >> 40 is exactly
// x / d, since the rounding error x * (d - 1) / 2^40 stays below 1 / d.
inline constexpr std::array<uint64_t, 257> RECIPROCALS = [] {
  std::array<uint64_t, 257> reciprocals{};
  for (uint64_t d = 1; d <= 256; ++d) reciprocals[d] = ((uint64_t{1} << 40) + d - 1) / d;
  return reciprocals;
}();

// A division by a small count costs a multiply instead of a divide instruction: decoding
// divides by the output length at every code point.
inline uint32_t divide(uint32_t x, uint32_t d) {
  if (x < (1u << 24) && d <= 256) [[likely]] {
    return static_cast<uint32_t>((x * RECIPROCALS[d]) >> 40);
  }
  return x / d;
}

// The last step of adapt() for every delta its loop can leave (0 to 455): a table lookup
// instead of a division on every number.
inline constexpr std::array<uint8_t, 456> ADAPT_TAIL = [] {
  std::array<uint8_t, 456> tail{};
  for (int d = 0; d < 456; ++d) tail[d] = static_cast<uint8_t>((36 * d) / (d + 38));
  return tail;
}();

inline int32_t adapt(int32_t delta, int32_t numpoints, bool first) {
  static_assert(((BASE - TMIN) * TMAX) / 2 + 1 == ADAPT_TAIL.size());
  static_assert(BASE - TMIN + 1 == 36 && SKEW == 38);
  // Unsigned, so the constant divisions compile to a multiply; delta is never negative here.
  uint32_t d = static_cast<uint32_t>(delta);
  d = first ? d / DAMP : d / 2;
  d += divide(d, static_cast<uint32_t>(numpoints));
  int32_t k = 0;
  while (d > ((BASE - TMIN) * TMAX) / 2) {
    d /= BASE - TMIN;
    k += BASE;
  }
  return k + ADAPT_TAIL[d];
}

// The processor guesses a branch from its history; where the data goes either way about as
// often (a digit's threshold, a step of a tree search), the codec computes both ways and selects
// instead, because a wrong guess costs more than the work it would skip.
inline int32_t threshold(int32_t k, int32_t bias) {
  // k <= bias gives TMIN and k >= bias + TMAX gives TMAX: a clamp, which compiles to selects.
  return std::clamp(k - bias, TMIN, TMAX);
}

inline constexpr std::string_view DIGITS = "abcdefghijklmnopqrstuvwxyz0123456789";

// -1 marks a character that is no digit; upper-case letters are digits too: zone files often
// hold names in capitals.
inline constexpr std::array<int8_t, 128> DIGIT_VALUES = [] {
  std::array<int8_t, 128> values{};
  for (int8_t& value : values) value = -1;
  for (int d = 0; d < 36; ++d)
    values[static_cast<unsigned char>(DIGITS[d])] = static_cast<int8_t>(d);
  for (int d = 0; d < 26; ++d) values['A' + d] = static_cast<int8_t>(d);
  return values;
}();

// The value of a digit character, or -1.
inline int32_t digitValue(char32_t c) { return c < 128 ? DIGIT_VALUES[c] : -1; }

[[noreturn, gnu::cold, gnu::noinline]] void failInvalidDigitValue(int32_t d);

inline char digitCharacter(int32_t d) {
  if (d >= 0 && d < 36) [[likely]]
    return DIGITS[d];
  failInvalidDigitValue(d);
}

// Writes one delta as a generalized variable-length integer; returns the end of its digits.
template <typename Unit>
inline Unit* writeNumber(int32_t q, int32_t bias, Unit* dest) {
  for (int32_t k = BASE;; k += BASE) {
    const int32_t t = threshold(k, bias);
    if (q < t) break;
    const uint32_t rest = static_cast<uint32_t>(q - t);
    const uint32_t base = static_cast<uint32_t>(BASE - t);
    const uint32_t next = divide(rest, base);
    const uint32_t digit = rest - next * base;
    *dest++ = static_cast<Unit>(digitCharacter(t + static_cast<int32_t>(digit)));
    q = static_cast<int32_t>(next);
  }
  *dest++ = static_cast<Unit>(digitCharacter(q));
  return dest;
}

}  // namespace idn::codec
