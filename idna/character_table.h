#pragma once
// Inside idna/ only: what ICU makes of each code point alone under one set of option bits, asked
// once a process and kept, for the shortcut that takes names ICU would leave as written
// (idna/settled_names.cpp).
#include <unicode/uidna.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace idn::uts46 {

// What ICU makes of a code point, as bits; 0 until it is asked.
constexpr std::uint16_t ASKED = 1;
constexpr std::uint16_t KEPT = 2;           // valid alone (or after a Hebrew letter), as it is
constexpr std::uint16_t KEPT_AFTER = 4;     // a mark: kept after a letter, refused first
constexpr std::uint16_t COMPOSED = 8;       // normalisation form C's quick check passes it
constexpr std::uint16_t NOT_IDNA2008 = 16;  // IDNA 2008 leaves it out
constexpr int DIRECTION_SHIFT = 5;          // three bits of Direction
constexpr int COMBINING_CLASS_SHIFT = 8;

// The bidi classes as the bidi rule tells them apart.
enum class Direction : std::uint8_t {
  Other,           // allowed in no label of a bidi domain name
  Left,            // L
  Right,           // R, AL
  ArabicNumber,    // AN
  EuropeanNumber,  // EN
  Mark,            // NSM
  Neutral,         // ES, CS, ET, ON, BN
};

// What ICU makes of each code point under one set of options, filled in as code points are met:
// the workers share it, and a code point two of them ask about at once is asked twice.
class CharacterTable {
 public:
  CharacterTable(uint32_t options, const UIDNA* service)
      : checksBidi((options & UIDNA_CHECK_BIDI) != 0), service(service) {}

  std::uint16_t operator[](char32_t c) const {
    if (const Block* block = blocks[c / BLOCK_SIZE].load(std::memory_order_acquire)) {
      const std::uint16_t bits = (*block)[c % BLOCK_SIZE].load(std::memory_order_relaxed);
      if (bits != 0) return bits;
    }
    return ask(c);
  }

  static Direction DirectionOf(std::uint16_t bits) {
    return static_cast<Direction>((bits >> DIRECTION_SHIFT) & 7);
  }

  const bool checksBidi;

 private:
  static constexpr char32_t BLOCK_SIZE = 256;
  using Block = std::array<std::atomic<std::uint16_t>, BLOCK_SIZE>;

  std::uint16_t ask(char32_t c) const;

  const UIDNA* service;
  mutable std::array<std::atomic<Block*>, 0x110000 / BLOCK_SIZE> blocks{};
};

}  // namespace idn::uts46
