#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace idn::fuzz {

// A broken property must stop the fuzzer on the spot, in release builds too, where assert is gone.
inline void check(bool condition) {
  if (!condition) std::abort();
}

// Pairs of bytes as UTF-16 code units, low byte first, so every unit value is reachable; an odd
// last byte is dropped.
inline std::u16string unitsFrom(const std::uint8_t* data, std::size_t size) {
  std::u16string text(size / 2, u'\0');
  for (std::size_t j = 0; j < text.size(); ++j) {
    text[j] = static_cast<char16_t>(data[2 * j] | (data[2 * j + 1] << 8));
  }
  return text;
}

// Cut points for feeding `size` items in pieces, drawn from `seed` so a crash replays exactly.
// Pieces of 0 and 1 are common on purpose: they split every multi-byte sequence.
inline std::vector<std::size_t> pieceSizes(std::size_t size, std::uint32_t seed) {
  std::minstd_rand random(seed | 1);
  std::vector<std::size_t> sizes;
  for (std::size_t left = size; left > 0;) {
    const std::size_t limit = (random() % 4 == 0) ? 64 : 4;
    std::size_t piece = random() % (limit + 1);
    if (piece > left) piece = left;
    sizes.push_back(piece);
    left -= piece;
  }
  return sizes;
}

}  // namespace idn::fuzz
