#pragma once
// Sets of positions in a label, counted by rank: what turns the textbook codec's scans over the
// whole label into O(log n) steps. Not part of the API.
#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace idn::codec {

// Portable: without a POPCNT instruction in the baseline, std::popcount calls into libgcc.
inline int32_t popcount(uint64_t x) {
  x -= (x >> 1) & 0x5555555555555555;
  x = (x & 0x3333333333333333) + ((x >> 2) & 0x3333333333333333);
  x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0F;
  return static_cast<int32_t>((x * 0x0101010101010101) >> 56);
}

// The position of the (k+1)-th set bit of x, for k below popcount(x), in a fixed number of steps:
// byte-wise counts summed by one multiply find the byte, a table the bit within it.
inline constexpr std::array<std::array<uint8_t, 8>, 256> SELECT_IN_BYTE = [] {
  std::array<std::array<uint8_t, 8>, 256> table{};
  for (int byte = 0; byte < 256; ++byte) {
    int k = 0;
    for (int bit = 0; bit < 8; ++bit) {
      if (byte >> bit & 1) table[byte][k++] = static_cast<uint8_t>(bit);
    }
  }
  return table;
}();

inline int32_t selectInWord(uint64_t x, int32_t k) {
  constexpr uint64_t ONES = 0x0101010101010101;
  constexpr uint64_t HIGHS = 0x8080808080808080;
  uint64_t s = x - ((x >> 1) & 0x5555555555555555);
  s = (s & 0x3333333333333333) + ((s >> 2) & 0x3333333333333333);
  s = ((s + (s >> 4)) & 0x0F0F0F0F0F0F0F0F) * ONES;  // byte i: the set bits of bytes 0 to i
  // Per byte, 0x80 + k - count keeps its high bit exactly where count <= k: no borrow crosses
  // bytes, as every count is at most 64.
  const uint64_t before = ((static_cast<uint64_t>(k) * ONES | HIGHS) - s) & HIGHS;
  const int32_t byte = static_cast<int32_t>(((before >> 7) * ONES) >> 56);
  const int32_t passed = static_cast<int32_t>(((s << 8) >> (8 * byte)) & 0xFF);
  return 8 * byte + SELECT_IN_BYTE[(x >> (8 * byte)) & 0xFF][k - passed];
}

// A set of positions with rank and extraction by rank in O(log n): a bit per position, and a
// Fenwick tree over the member counts of its 64-bit words. The tree has a 64th of the entries a
// tree over positions would need, so its dependent loads stay in the near caches even for a 1 MB
// label.
class PositionSet {
 public:
  enum class Start { Empty, Full };

  // Positions 0 to size - 1. One word more than the whole words keeps the last word from ever
  // being full; words up to a power of two stay empty, so extract() needs no bound.
  PositionSet(int32_t size, Start start)
      : bits(static_cast<std::size_t>(size) / 64 + 1, 0),
        capacity(std::bit_ceil(bits.size())),
        tree(capacity + 1, 0) {
    if (start == Start::Empty) return;
    std::fill(bits.begin(), bits.end() - 1, ~uint64_t{0});
    bits.back() = (uint64_t{1} << (size % 64)) - 1;
    // Built in O(n): each node passes its sum on to its parent.
    for (std::size_t i = 1; i <= capacity; ++i) {
      if (i <= bits.size()) tree[i] += popcount(bits[i - 1]);
      const std::size_t parent = i + lowestBit(i);
      if (parent <= capacity) tree[parent] += tree[i];
    }
  }

  void insert(int32_t position) {
    const std::size_t word = static_cast<std::size_t>(position) / 64;
    bits[word] |= uint64_t{1} << (position % 64);
    for (std::size_t i = word + 1; i <= capacity; i += lowestBit(i)) ++tree[i];
  }

  // How many members lie before `position`.
  int32_t rank(int32_t position) const {
    const std::size_t word = static_cast<std::size_t>(position) / 64;
    int32_t sum = popcount(bits[word] & ((uint64_t{1} << (position % 64)) - 1));
    for (std::size_t i = word; i > 0; i -= lowestBit(i)) sum += tree[i];
    return sum;
  }

  // Removes the (k+1)-th member and returns it. The descent passes every node whose range
  // holds it, so it takes the member off their counts on the way instead of a second walk.
  // Each step goes either way half the time, so it selects instead of branching. (The root is
  // never read, so it keeps its stale count.)
  int32_t extract(int32_t k) {
    std::size_t word = 0;
    for (std::size_t step = capacity / 2; step > 0; step /= 2) {
      int32_t& count = tree[word + step];
      const bool right = count <= k;
      count -= right ? 0 : 1;
      word += right ? step : 0;
      k -= right ? count : 0;
    }
    const int32_t position = selectInWord(bits[word], k);
    bits[word] &= ~(uint64_t{1} << position);
    return static_cast<int32_t>(word * 64) + position;
  }

 private:
  static std::size_t lowestBit(std::size_t i) { return i & (~i + 1); }

  std::vector<uint64_t> bits;
  std::size_t capacity;
  std::vector<int32_t> tree;
};

// PositionSet's counterpart for labels of up to 64 code points: one word, so a rank is one
// popcount.
class PositionBits {
 public:
  explicit PositionBits(uint64_t bits) : bits(bits) {}
  int32_t rank(int32_t position) const { return popcount(bits & ((uint64_t{1} << position) - 1)); }
  void insert(int32_t position) { bits |= uint64_t{1} << position; }

 private:
  uint64_t bits;
};

}  // namespace idn::codec
