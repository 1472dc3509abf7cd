// Decoding one label: the basic code points before the last delimiter, then a number for every
// other code point, which says where it goes.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "codec/labels.h"
#include "codec/numbers.h"
#include "codec/position_set.h"
#include "codec/unicode.h"
#include "text/name_text.h"

namespace idn::codec {

namespace {

// Labels of up to these many units take the paths on stack buffers; longer ones the
// O(n log n) path, so no label can make decoding quadratic.
constexpr std::size_t TINY_DECODE = 32;
constexpr std::size_t SHORT_DECODE = 128;

std::string describe(char32_t c) {
  if (c >= 0x21 && c < 0x7F) return std::string{'\'', static_cast<char>(c), '\''};
  return CodePointName(c);
}

// The character at `position`, whole: a surrogate pair or a UTF-8 sequence is one character.
template <typename Unit>
std::string describeAt(std::basic_string_view<Unit> input, std::size_t position) {
  std::size_t length;
  return describe(codePointAt(input, position, length));
}

template <typename Unit>
[[noreturn, gnu::cold, gnu::noinline]] void failInvalidDigitCharacter(
    std::basic_string_view<Unit> input, std::size_t position) {
  fail("invalid digit character " + describeAt(input, position));
}

// The generalized variable-length integers after the basic code points, each turned into a
// code point and its position; `insert(position, length, codePoint)` places it among the
// `length` already there. Returns the final length; `highest` is the last code point, which is
// the highest, as each number only ever adds to the one before.
template <typename Unit, typename Insert>
int32_t decodeNumbers(std::basic_string_view<Unit> input, int32_t b, char32_t& highest,
                      Insert insert) {
  int32_t n = INITIAL_N;
  int32_t i = 0;
  int32_t bias = INITIAL_BIAS;
  int32_t length = b;
  const int32_t size = static_cast<int32_t>(input.size());
  for (int32_t read = b > 0 ? b + 1 : 0; read < size;) {
    const int32_t oldi = i;
    int32_t w = 1;
    for (int32_t k = BASE;; k += BASE) {
      if (read >= size) fail("invalid input: the label ends inside a number");
      const int32_t digit = digitValue(static_cast<char32_t>(input[read]));
      if (digit < 0) [[unlikely]]
        failInvalidDigitCharacter(input, read);
      ++read;
      // digit * w > maxint - i is the same test as digit > (maxint - i) / w, without dividing.
      if (int64_t{digit} * w > MAXINT - i) fail("overflow: a number is too large");
      i += digit * w;
      const int32_t t = threshold(k, bias);
      if (digit < t) break;
      w *= BASE - t;
    }
    bias = adapt(i - oldi, length + 1, oldi == 0);
    const int32_t step =
        static_cast<int32_t>(divide(static_cast<uint32_t>(i), static_cast<uint32_t>(length + 1)));
    if (step > MAXINT - n) fail("overflow: a code point is too large");
    n += step;
    i -= step * (length + 1);
    if (n > static_cast<int32_t>(MAX_CODE_POINT)) {
      fail("invalid input: decodes to a value above U+10FFFF");
    }
    insert(i, length, static_cast<char32_t>(n));
    ++length;
    ++i;
  }
  highest = length > b ? static_cast<char32_t>(n) : 0;
  return length;
}

// Typical labels: each code point remembers its slot, and an insertion moves the slots at or
// after it up by one, in a fixed-width loop the compiler turns into a few vector operations,
// where moving the code points themselves takes a loop as long as the move.
template <typename Unit>
char32_t decodeTiny(std::basic_string_view<Unit> input, int32_t b, std::basic_string<Unit>& out) {
  char32_t highest;
  std::array<uint8_t, TINY_DECODE> slots{};
  std::array<char32_t, TINY_DECODE> values;
  for (int32_t j = 0; j < b; ++j) {
    slots[j] = static_cast<uint8_t>(j);
    values[j] = static_cast<char32_t>(input[j]);
  }
  const int32_t length =
      decodeNumbers(input, b, highest, [&](int32_t position, int32_t count, char32_t c) {
        const uint8_t at = static_cast<uint8_t>(position);
        for (uint8_t& slot : slots) slot = static_cast<uint8_t>(slot + (slot >= at));
        slots[count] = at;
        values[count] = c;
      });
  std::array<char32_t, TINY_DECODE> points;
  for (int32_t j = 0; j < length; ++j) points[slots[j]] = values[j];
  std::array<Unit, MAX_UNITS_PER_POINT<Unit> * TINY_DECODE> units;
  out.append(units.data(), writeCodePoints(points.data(), length, units.data()));
  return highest;
}

// Labels up to SHORT_DECODE: insertions into an array on the stack.
template <typename Unit>
char32_t decodeShort(std::basic_string_view<Unit> input, int32_t b, std::basic_string<Unit>& out) {
  char32_t highest;
  // Every code point takes at least one unit of the input, so the array has room.
  std::array<char32_t, SHORT_DECODE> points;
  for (int32_t j = 0; j < b; ++j) points[j] = static_cast<char32_t>(input[j]);
  const int32_t length =
      decodeNumbers(input, b, highest, [&points](int32_t position, int32_t count, char32_t c) {
        // A plain loop: these moves are too short to pay for a call to memmove.
        for (int32_t j = count; j > position; --j) points[j] = points[j - 1];
        points[position] = c;
      });
  std::array<Unit, MAX_UNITS_PER_POINT<Unit> * SHORT_DECODE> units;
  out.append(units.data(), writeCodePoints(points.data(), length, units.data()));
  return highest;
}

// Any length. Inserting into a long array one by one is quadratic: record each insertion
// instead, then walk them backwards, where each one's final slot is the free slot at its
// position.
template <typename Unit>
char32_t decodeLong(std::basic_string_view<Unit> input, int32_t b, std::basic_string<Unit>& out) {
  char32_t highest;
  std::vector<std::pair<int32_t, char32_t>> insertions;  // (position when inserted, code point)
  insertions.reserve(input.size());
  for (int32_t j = 0; j < b; ++j) insertions.emplace_back(j, static_cast<char32_t>(input[j]));
  const int32_t length =
      decodeNumbers(input, b, highest, [&insertions](int32_t position, int32_t, char32_t c) {
        insertions.emplace_back(position, c);
      });
  std::vector<char32_t> points(length);
  PositionSet free(length, PositionSet::Start::Full);
  for (int32_t j = length - 1; j >= 0; --j) {
    points[free.extract(insertions[j].first)] = insertions[j].second;
  }
  // Sized exactly: a huge label must not cost twice its output.
  const std::size_t at = out.size();
  out.resize(at + unitsFor<Unit>(points.data(), points.size()));
  writeCodePoints(points.data(), points.size(), out.data() + at);
  return highest;
}

}  // namespace

template <typename Unit>
char32_t decodeLabel(std::basic_string_view<Unit> input, std::basic_string<Unit>& out) {
  if (input.size() >= static_cast<std::size_t>(MAXINT)) fail("overflow: the label is too long");
  const std::size_t delimiter = input.rfind(static_cast<Unit>(DELIMITER));
  const int32_t b = delimiter == input.npos ? 0 : static_cast<int32_t>(delimiter);
  for (int32_t j = 0; j < b; ++j) {
    if (!isBasic(static_cast<char32_t>(input[j]))) {
      fail("invalid input: " + describeAt(input, j) + " before the last '-'");
    }
  }
  if (input.size() <= TINY_DECODE) return decodeTiny(input, b, out);
  if (input.size() <= SHORT_DECODE) return decodeShort(input, b, out);
  return decodeLong(input, b, out);
}

template char32_t decodeLabel(std::u16string_view input, std::u16string& out);
template char32_t decodeLabel(std::string_view input, std::string& out);

}  // namespace idn::codec
