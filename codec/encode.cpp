// Encoding one label: the basic code points as they are, then a number for every other one.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "codec/labels.h"
#include "codec/numbers.h"
#include "codec/position_set.h"
#include "codec/unicode.h"

namespace idn::codec {

namespace {

// Labels of up to this many code points take the path on stack buffers; longer ones the
// O(n log n) path, so no label can make encoding quadratic.
constexpr std::size_t SHORT_ENCODE = 64;

// The textbook encoder scans the whole label for every distinct code point: quadratic on long
// labels, and a branch on every unit that goes either way. Visiting the non-basic code points in
// the order of their keys (code point, then position) instead, the delta of each is the count
// of smaller code points between it and the one before, which `smaller` (the positions of the
// code points below n) answers by rank. The result and every overflow test are the textbook
// ones, raised in the same order.
template <typename Key, typename Counter, typename Emit>
void encodeSorted(const Key* keys, std::size_t count, int positionBits, int32_t b, Counter& smaller,
                  Emit emit) {
  const Key positionMask = (Key{1} << positionBits) - 1;
  const auto codePoint = [&](std::size_t j) {
    return static_cast<int32_t>(keys[j] >> positionBits);
  };
  const auto position = [&](std::size_t j) { return static_cast<int32_t>(keys[j] & positionMask); };
  int32_t n = INITIAL_N;
  int32_t delta = 0;
  int32_t bias = INITIAL_BIAS;
  int32_t h = b;
  int32_t members = b;  // code points below n: the basic ones, then every one passed
  for (std::size_t j = 0; j < count;) {
    const int32_t m = codePoint(j);
    // The same test as m - n > (maxint - delta) / (h + 1), without dividing.
    if (int64_t{m - n} * (h + 1) > MAXINT - delta) {
      fail("overflow: the label's characters lie too far apart");
    }
    delta += (m - n) * (h + 1);
    n = m;
    // A position holding n is no member yet, so the count just past one occurrence is its own
    // rank: one rank per occurrence, and what follows the last one is all the rest.
    const std::size_t first = j;
    int32_t before = 0;
    for (; j < count && codePoint(j) == n; ++j) {
      const int32_t rank = smaller.rank(position(j));
      if (rank - before > MAXINT - delta) fail("overflow: the label is too long");
      delta += rank - before;
      emit(delta, bias);
      bias = adapt(delta, h + 1, h == b);
      delta = 0;
      ++h;
      before = rank;
    }
    if (members - before > MAXINT - delta) fail("overflow: the label is too long");
    delta += members - before;
    members += static_cast<int32_t>(j - first);
    for (std::size_t k = first; k < j; ++k) smaller.insert(position(k));
    ++delta;
    ++n;
  }
}

// Up to SHORT_ENCODE code points, on the stack: the positions of the basic code points fit one
// word, and keys of 21 bits of code point and 6 of position sort by counting.
template <typename Unit>
void encodeShort(std::basic_string_view<Unit> input, std::basic_string<Unit>& out) {
  std::array<uint32_t, SHORT_ENCODE> unsorted;
  std::array<uint32_t, SHORT_ENCODE> keys;
  std::array<Unit, SHORT_ENCODE * MAX_DIGITS_PER_POINT + 1> buffer;
  Unit* dest = buffer.data();
  uint64_t basic = 0;
  int32_t count = 0;
  int32_t length = 0;
  forEachCodePoint(input, [&](char32_t c) {
    if (isBasic(c)) {
      *dest++ = static_cast<Unit>(c);
      basic |= uint64_t{1} << length;
    } else {
      unsorted[count++] = static_cast<uint32_t>(c) << 6 | static_cast<uint32_t>(length);
    }
    ++length;
  });
  // Keys are distinct, so each one's rank is its place; counting ranks takes no data-dependent
  // branch, where an insertion sort takes one per key.
  for (int32_t j = 0; j < count; ++j) {
    int32_t rank = 0;
    for (int32_t k = 0; k < count; ++k) rank += unsorted[k] < unsorted[j];
    keys[rank] = unsorted[j];
  }
  const int32_t b = static_cast<int32_t>(dest - buffer.data());
  if (b > 0) *dest++ = DELIMITER;
  PositionBits smaller(basic);
  encodeSorted(keys.data(), static_cast<std::size_t>(count), 6, b, smaller,
               [&dest](int32_t delta, int32_t bias) { dest = writeNumber(delta, bias, dest); });
  out.append(buffer.data(), dest);
}

// Keys of code point and position, sorted: a radix sort by code point, linear where a comparison
// sort takes n log n. The high digit goes first, so the keys of one script land in a few runs,
// and each run is then sorted by the low digit while it fits the near caches; the keys arrive in
// the order of their positions, which each stable pass keeps. Keys are distinct, so a short run
// can take any sort.
constexpr int LOW_BITS = 11;
constexpr std::size_t SHORT_RUN = 256;

// One stable counting-sort pass by the digit `(key >> shift) % RADIX`, from `from` into `to`;
// returns where each digit's keys begin, and last the end.
template <std::size_t RADIX>
std::array<std::size_t, RADIX + 1> sortPass(const uint64_t* from, std::size_t count, uint64_t* to,
                                            int shift) {
  std::array<std::size_t, RADIX + 1> starts{};
  for (std::size_t j = 0; j < count; ++j) ++starts[(from[j] >> shift) % RADIX + 1];
  for (std::size_t d = 1; d <= RADIX; ++d) starts[d] += starts[d - 1];
  std::array<std::size_t, RADIX + 1> next = starts;
  for (std::size_t j = 0; j < count; ++j) to[next[(from[j] >> shift) % RADIX]++] = from[j];
  return starts;
}

void sortByCodePoint(std::vector<uint64_t>& keys) {
  constexpr std::size_t HIGH_RADIX = (MAX_CODE_POINT >> LOW_BITS) + 1;
  std::vector<uint64_t> runs(keys.size());
  const auto starts = sortPass<HIGH_RADIX>(keys.data(), keys.size(), runs.data(), 32 + LOW_BITS);
  for (std::size_t d = 0; d < HIGH_RADIX; ++d) {
    const std::size_t begin = starts[d];
    const std::size_t count = starts[d + 1] - begin;
    if (count <= SHORT_RUN) {
      std::copy_n(runs.data() + begin, count, keys.data() + begin);
      std::sort(keys.data() + begin, keys.data() + begin + count);
    } else {
      sortPass<std::size_t{1} << LOW_BITS>(runs.data() + begin, count, keys.data() + begin, 32);
    }
  }
}

// Any length: keys of 32 bits of code point and 32 of position, sorted, and a PositionSet.
template <typename Unit>
void encodeLong(std::basic_string_view<Unit> input, std::basic_string<Unit>& out) {
  // Every count of the algorithm must fit its signed 32-bit counters.
  if (input.size() >= static_cast<std::size_t>(MAXINT)) fail("overflow: the label is too long");
  std::vector<uint64_t> keys;
  PositionSet smaller(static_cast<int32_t>(input.size()), PositionSet::Start::Empty);
  int32_t length = 0;
  forEachCodePoint(input, [&](char32_t c) {
    if (isBasic(c)) {
      out.push_back(static_cast<Unit>(c));
      smaller.insert(length);
    } else {
      keys.push_back(uint64_t{c} << 32 | static_cast<uint32_t>(length));
    }
    ++length;
  });
  const int32_t b = length - static_cast<int32_t>(keys.size());
  if (b > 0) out.push_back(DELIMITER);
  sortByCodePoint(keys);
  // Digits go out number by number: room for the worst case of every number at once would
  // cost a huge label several times its output.
  std::array<Unit, MAX_DIGITS_PER_POINT> digits;
  encodeSorted(keys.data(), keys.size(), 32, b, smaller, [&](int32_t delta, int32_t bias) {
    out.append(digits.data(), writeNumber(delta, bias, digits.data()));
  });
}

}  // namespace

template <typename Unit>
void encodeLabel(std::basic_string_view<Unit> input, std::basic_string<Unit>& out) {
  if (atMostCodePoints(input, SHORT_ENCODE)) {
    encodeShort(input, out);
  } else {
    encodeLong(input, out);
  }
}

template void encodeLabel(std::u16string_view input, std::u16string& out);
template void encodeLabel(std::string_view input, std::string& out);

}  // namespace idn::codec
