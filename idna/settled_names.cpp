// Names ICU would leave as they are written, found without ICU. Nearly every name of a list is
// written as the standards want it: in lower case, composed, of characters the mapping keeps.
// What ICU makes of each code point alone is asked once a process and kept; a name of such code
// points, none right to left, in normalisation form C, no mark first in a label and the hyphen
// and length rules kept, comes out of ICU as it went in, its ACE labels decoded or its Unicode
// labels encoded. ICU sees every other name, and words the reasons of every name that fails.
//
// Why each condition is enough: the mapping acts on each code point alone, so code points it
// keeps alone it keeps in any label; normalisation joins or reorders only what the quick check
// does not pass; the joiner and CONTEXTO rules refuse their characters alone, where nothing
// around them can make them right; the bidi rule holds only in a name with a right-to-left
// label. What a label asks of its first character and of its hyphens is checked here.
#include <unicode/uchar.h>
#include <unicode/uidna.h>
#include <unicode/unorm2.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include "codec/punycode.h"
#include "idna/uts46_reasons.h"

namespace idn::uts46 {

namespace {

// What ICU makes of a code point, as bits; 0 until it is asked.
constexpr std::uint16_t ASKED = 1;
constexpr std::uint16_t KEPT = 2;           // valid alone, and left as it is
constexpr std::uint16_t KEPT_AFTER = 4;     // a mark: kept after a letter, refused first
constexpr std::uint16_t COMPOSED = 8;       // normalisation form C's quick check passes it
constexpr std::uint16_t NOT_IDNA2008 = 16;  // IDNA 2008 leaves it out
constexpr int COMBINING_CLASS_SHIFT = 8;

constexpr char32_t BLOCK_SIZE = 256;
constexpr std::size_t BLOCKS = 0x110000 / BLOCK_SIZE;
using Block = std::array<std::atomic<std::uint16_t>, BLOCK_SIZE>;

// ICU's errors for the label of `units`, and whether it came out as it went in.
uint32_t processAlone(const UIDNA* service, const char16_t* units, int32_t length, bool& kept) {
  std::array<char16_t, 16> out;
  UIDNAInfo info = UIDNA_INFO_INITIALIZER;
  UErrorCode status = U_ZERO_ERROR;
  const int32_t written = uidna_labelToUnicode(service, units, length, out.data(),
                                               static_cast<int32_t>(out.size()), &info, &status);
  kept = U_SUCCESS(status) && written == length &&
         std::u16string_view(out.data(), static_cast<std::size_t>(written)) ==
             std::u16string_view(units, static_cast<std::size_t>(length));
  return U_SUCCESS(status) ? info.errors : ~uint32_t{0};
}

std::uint16_t asked(const UIDNA* service, char32_t c) {
  std::uint16_t bits = ASKED;
  if (U_IS_SURROGATE(c)) return bits;
  const UCharDirection direction = u_charDirection(static_cast<UChar32>(c));
  // A name with a right-to-left label is judged by the bidi rule as a whole.
  if (direction != U_RIGHT_TO_LEFT && direction != U_RIGHT_TO_LEFT_ARABIC &&
      direction != U_ARABIC_NUMBER) {
    std::array<char16_t, 3> units{u'x'};
    int32_t length = 1;
    U16_APPEND_UNSAFE(units.data(), length, c);
    bool kept = false;
    const uint32_t errors = processAlone(service, units.data() + 1, length - 1, kept);
    if (errors == 0 && kept) {
      bits |= KEPT;
    } else if (errors == UIDNA_ERROR_LEADING_COMBINING_MARK &&
               processAlone(service, units.data(), length, kept) == 0 && kept) {
      bits |= KEPT_AFTER;
    }
  }
  if (u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_NFC_QUICK_CHECK) == UNORM_YES) {
    bits |= COMPOSED;
  }
  if (ExcludedFromIdna2008(c)) bits |= NOT_IDNA2008;
  return static_cast<std::uint16_t>(
      bits | u_getCombiningClass(static_cast<UChar32>(c)) << COMBINING_CLASS_SHIFT);
}

// Every option bit a profile may set lies below this.
constexpr uint32_t OPTION_SETS = 128;

}  // namespace

// What ICU makes of each code point under one set of options, filled in as code points are met:
// the workers share it, and a code point two of them ask about at once is asked twice.
class CharacterTable {
 public:
  explicit CharacterTable(const UIDNA* service) : service(service) {}

  std::uint16_t operator[](char32_t c) const {
    if (const Block* block = blocks[c / BLOCK_SIZE].load(std::memory_order_acquire)) {
      const std::uint16_t bits = (*block)[c % BLOCK_SIZE].load(std::memory_order_relaxed);
      if (bits != 0) return bits;
    }
    return ask(c);
  }

 private:
  std::uint16_t ask(char32_t c) const {
    std::atomic<Block*>& slot = blocks[c / BLOCK_SIZE];
    Block* block = slot.load(std::memory_order_acquire);
    if (!block) {
      Block* made = new Block();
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

  const UIDNA* service;
  mutable std::array<std::atomic<Block*>, BLOCKS> blocks{};
};

const CharacterTable* CharactersFor(uint32_t options, const UIDNA* service) {
  static std::array<std::atomic<const CharacterTable*>, OPTION_SETS> made{};
  std::atomic<const CharacterTable*>& slot = made[options];
  const CharacterTable* existing = slot.load(std::memory_order_acquire);
  if (existing) return existing;
  const auto* table = new CharacterTable(service);
  if (!slot.compare_exchange_strong(existing, table, std::memory_order_acq_rel)) {
    delete table;
    return existing;
  }
  return table;
}

namespace {

// Stands for what is not a character: ICU judges a name that holds it.
constexpr char32_t NO_CHARACTER = 0xFFFD;

// The next code point of UTF-8, or of UTF-16 where a lone surrogate stands for itself. Bytes the
// caller promised to be UTF-8 and are not stay inside the text and come out as NO_CHARACTER or
// some code point that may be wrong.
char32_t next(std::string_view text, std::size_t& i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned lead = byte(i);
  if (lead < 0x80) return text[i++];
  const std::size_t length = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  if (lead < 0xC0 || lead > 0xF4 || text.size() - i < length) {
    ++i;
    return NO_CHARACTER;
  }
  if (lead < 0xE0) {
    i += 2;
    return (lead & 0x1F) << 6 | (byte(i - 1) & 0x3F);
  }
  if (lead < 0xF0) {
    i += 3;
    return (lead & 0x0F) << 12 | (byte(i - 2) & 0x3F) << 6 | (byte(i - 1) & 0x3F);
  }
  i += 4;
  return (lead & 0x07) << 18 | (byte(i - 3) & 0x3F) << 12 | (byte(i - 2) & 0x3F) << 6 |
         (byte(i - 1) & 0x3F);
}

char32_t next(std::u16string_view text, std::size_t& i) { return NextCodePoint(text, i); }

constexpr bool isLowerLdh(char32_t c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
}

// A label of characters ICU keeps as they stand, one of them at least outside ASCII: in
// normalisation form C, no mark first, no hyphen first or last, none beside another (where the
// third and fourth places fall depends on how the characters are counted).
template <typename Unit>
bool isSettledLabel(const NameRules& rules, const CharacterTable& table,
                    std::basic_string_view<Unit> label) {
  if (label.empty() || label.front() == '-' || label.back() == '-') return false;
  const bool registration = rules.profile == Profile::Registration;
  bool wide = false;
  unsigned lastClass = 0;
  for (std::size_t i = 0; i < label.size();) {
    const bool first = i == 0;
    const char32_t c = next(label, i);
    if (c < 0x80) {
      if (!isLowerLdh(c) || (c == '-' && i < label.size() && label[i] == '-')) return false;
      lastClass = 0;
      continue;
    }
    wide = true;
    if (c > 0x10FFFF) return false;
    const std::uint16_t bits = table[c];
    if ((bits & KEPT) == 0 && (first || (bits & KEPT_AFTER) == 0)) return false;
    if ((bits & COMPOSED) == 0 || (registration && (bits & NOT_IDNA2008) != 0)) return false;
    const unsigned combiningClass = bits >> COMBINING_CLASS_SHIFT;
    if (combiningClass != 0 && lastClass > combiningClass) return false;
    lastClass = combiningClass;
  }
  return wide;
}

// The codec's text for the rest of an ACE label: lower-case letters, digits and hyphens, not
// ending in a hyphen (a label that would stand for plain ASCII ICU judges).
template <typename Unit>
bool decodeAce(std::basic_string_view<Unit> label, std::basic_string<Unit>& decoded) {
  if (label.size() <= ACE_PREFIX.size() || label.size() > MAX_LABEL_BYTES ||
      label.back() == '-') {
    return false;
  }
  for (const Unit unit : label) {
    if (!isLowerLdh(static_cast<char32_t>(unit))) return false;
  }
  const std::basic_string_view<Unit> digits = label.substr(ACE_PREFIX.size());
  decoded.clear();
  try {
    Punycode::Decode(digits, decoded);
    // The codec joins a high and a low surrogate it decodes into the character they would form
    // in UTF-16, where ICU refuses both: the character encodes to other digits.
    const auto supplementary = [](Unit unit) {
      return sizeof(Unit) == 1 ? static_cast<unsigned char>(unit) >= 0xF0
                               : (unit >= 0xD800 && unit <= 0xDFFF);
    };
    if (std::any_of(decoded.begin(), decoded.end(), supplementary)) {
      thread_local std::basic_string<Unit> encoded;
      encoded.clear();
      Punycode::Encode(std::basic_string_view<Unit>(decoded), encoded);
      if (encoded != digits) return false;
    }
  } catch (const PunycodeError&) {
    return false;
  }
  return true;
}

template <typename Unit>
bool appendEncoded(std::basic_string_view<Unit> label, std::basic_string<Unit>& out) {
  const std::size_t start = out.size();
  out.append(ACE_PREFIX.begin(), ACE_PREFIX.end());
  try {
    Punycode::Encode(label, out);
  } catch (const PunycodeError&) {
    return false;
  }
  return out.size() - start <= MAX_LABEL_BYTES;
}

}  // namespace

template <typename Unit>
bool ConvertSettled(const NameRules& rules, const Processing& processing, Operation operation,
                    std::basic_string_view<Unit> name, std::basic_string<Unit>& out) {
  if (rules.profile == Profile::Whatwg && EndsInNumber(name)) return false;
  const std::size_t start = out.size();
  const auto refuse = [&] {
    out.resize(start);
    return false;
  };
  thread_local std::basic_string<Unit> decoded;
  for (std::size_t begin = 0; begin <= name.size();) {
    std::size_t end = name.find('.', begin);
    if (end == std::basic_string_view<Unit>::npos) end = name.size();
    const std::basic_string_view<Unit> label = name.substr(begin, end - begin);
    if (begin > 0) out.push_back('.');
    begin = end + 1;
    // An empty label, a final dot's among them, is for ICU to judge.
    if (IsPlainLabel(label, operation)) {
      out.append(label);
    } else if (HasAcePrefix(label)) {
      if (!decodeAce(label, decoded) ||
          !isSettledLabel(rules, *processing.characters, std::basic_string_view<Unit>(decoded))) {
        return refuse();
      }
      if (operation == Operation::ToAscii) {
        out.append(label);
      } else {
        out.append(decoded);
      }
    } else if (!isSettledLabel(rules, *processing.characters, label)) {
      return refuse();
    } else if (operation == Operation::ToUnicode) {
      out.append(label);
    } else if (!appendEncoded(label, out)) {
      return refuse();
    }
  }
  return operation == Operation::ToUnicode || out.size() - start <= MAX_NAME_BYTES || refuse();
}

template bool ConvertSettled(const NameRules&, const Processing&, Operation, std::string_view,
                             std::string&);
template bool ConvertSettled(const NameRules&, const Processing&, Operation, std::u16string_view,
                             std::u16string&);

}  // namespace idn::uts46
