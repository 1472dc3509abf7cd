/*
 * Asks ICU once about a code point on its own, packs the answer into sixteen bits and keeps it for
 * later lookups. CharactersFor hands out one table per set of option bits, shared by all threads;
 * a lookup that finds no stored bits lands in ask, which creates the block if needed and stores
 * what asked works out. Blocks and tables are published by compare-and-swap, without locks.
 */
#include "idna/character_table.h"

#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/utf16.h>

#include <string_view>

#include "idna/uts46_reasons.h"

namespace idn::uts46 {

namespace {

Direction directionOf(char32_t c) {
  switch (u_charDirection(static_cast<UChar32>(c))) {
    case U_LEFT_TO_RIGHT:
      return Direction::Left;
    case U_RIGHT_TO_LEFT:
    case U_RIGHT_TO_LEFT_ARABIC:
      return Direction::Right;
    case U_ARABIC_NUMBER:
      return Direction::ArabicNumber;
    case U_EUROPEAN_NUMBER:
      return Direction::EuropeanNumber;
    case U_DIR_NON_SPACING_MARK:
      return Direction::Mark;
    case U_EUROPEAN_NUMBER_SEPARATOR:
    case U_COMMON_NUMBER_SEPARATOR:
    case U_EUROPEAN_NUMBER_TERMINATOR:
    case U_OTHER_NEUTRAL:
    case U_BOUNDARY_NEUTRAL:
      return Direction::Neutral;
    default:
      return Direction::Other;
  }
}

// ICU's errors for the label of `units`, and whether it came out as it went in.
uint32_t processAlone(const UIDNA* service, const char16_t* units, int32_t length, bool& kept) {
  std::array<char16_t, 16> out;
  UIDNAInfo info = UIDNA_INFO_INITIALIZER;
  UErrorCode status = U_ZERO_ERROR;
  const int32_t written = uidna_labelToUnicode(service, units, length, out.data(),
                                               static_cast<int32_t>(out.size()), &info, &status);
  // An overflow of `out` is a failure status, so the views are compared only when the text fits.
  kept = U_SUCCESS(status) && written == length &&
         std::u16string_view(out.data(), static_cast<std::size_t>(written)) ==
             std::u16string_view(units, static_cast<std::size_t>(length));
  // All ones on failure equals neither 0 nor any single error the callers test for.
  return U_SUCCESS(status) ? info.errors : ~uint32_t{0};
}

// Whether ICU keeps `c` as it is after the letter `before`.
bool keptAfter(const UIDNA* service, char16_t before, char32_t c) {
  std::array<char16_t, 3> units{before};
  int32_t length = 1;
  U16_APPEND_UNSAFE(units.data(), length, c);
  bool kept = false;
  return processAlone(service, units.data(), length, kept) == 0 && kept;
}

// A lone surrogate gets ASKED alone: nonzero, so it is not asked again, yet not kept.
std::uint16_t asked(const UIDNA* service, char32_t c) {
  std::uint16_t bits = ASKED;
  if (U_IS_SURROGATE(c)) return bits;
  std::array<char16_t, 2> units;
  int32_t length = 0;
  U16_APPEND_UNSAFE(units.data(), length, c);
  bool kept = false;
  const uint32_t errors = processAlone(service, units.data(), length, kept);
  if (errors == 0 && kept) {
    bits |= KEPT;
  } else if (errors == UIDNA_ERROR_LEADING_COMBINING_MARK && keptAfter(service, u'x', c)) {
    bits |= KEPT_AFTER;
  } else if (errors == UIDNA_ERROR_BIDI && keptAfter(service, u'\u05D0', c)) {
    bits |= KEPT;  // an Arabic digit, which may not start a label of a bidi domain name
  }
  if (u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_NFC_QUICK_CHECK) == UNORM_YES) {
    bits |= COMPOSED;
  }
  if (ExcludedFromIdna2008(c)) bits |= NOT_IDNA2008;
  // The fields do not overlap: Direction is at most 6, so it stays in bits 5 to 7, and the
  // combining class fills bits 8 to 15. U+0301, a Mark of class 230, adds 5 << 5 = 160 and 230 <<
  // 8 = 58880.
  return static_cast<std::uint16_t>(
      bits | static_cast<unsigned>(directionOf(c)) << DIRECTION_SHIFT |
      u_getCombiningClass(static_cast<UChar32>(c)) << COMBINING_CLASS_SHIFT);
}

// Every option bit a profile may set lies below this.
constexpr uint32_t OPTION_SETS = 128;

}  // namespace

std::uint16_t CharacterTable::ask(char32_t c) const {
  std::atomic<Block*>& slot = blocks[c / BLOCK_SIZE];
  Block* block = slot.load(std::memory_order_acquire);
  if (!block) {
    Block* made = new Block();
    // If another thread published first, the exchange loads its block into `block`, and the spare
    // one is deleted before anyone else sees it.
    if (slot.compare_exchange_strong(block, made, std::memory_order_acq_rel)) {
      block = made;
    } else {
      delete made;
    }
  }
  const std::uint16_t bits = asked(service, c);
  (*block)[c % BLOCK_SIZE].store(bits, std::memory_order_relaxed);
  return bits;
}

// `options` indexes the array directly, so it must be below OPTION_SETS. The first table made for
// a set stays for the whole process and keeps its `service`, which must live as long; a later
// caller's `service` is ignored.
const CharacterTable* CharactersFor(uint32_t options, const UIDNA* service) {
  static std::array<std::atomic<const CharacterTable*>, OPTION_SETS> made{};
  std::atomic<const CharacterTable*>& slot = made[options];
  const CharacterTable* existing = slot.load(std::memory_order_acquire);
  if (existing) return existing;
  const auto* table = new CharacterTable(options, service);
  if (!slot.compare_exchange_strong(existing, table, std::memory_order_acq_rel)) {
    delete table;
    return existing;
  }
  return table;
}

}  // namespace idn::uts46
