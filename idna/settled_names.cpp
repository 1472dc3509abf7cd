// Names ICU would leave as they are written, found without ICU. Nearly every name of a list is
// written as the standards want it: in lower case, composed, of characters the mapping keeps.
// What ICU makes of each code point alone is asked once a process and kept; a name of such code
// points, in normalisation form C, no mark first in a label, the hyphen and length rules and the
// bidi rule kept, comes out of ICU as it went in, its ACE labels decoded or its Unicode labels
// encoded. ICU sees every other name, and words the reasons of every name that fails.
//
// Why each condition is enough: the mapping acts on each code point alone, so code points it
// keeps alone it keeps in any label; normalisation joins or reorders only what the quick check
// does not pass; the joiner and CONTEXTO rules refuse their characters alone, where nothing
// around them can make them right, but for the two kinds of Arabic-Indic digits, which a label
// may not mix. What a label asks of its first character and its hyphens, and what the bidi rule
// asks of a name with a right-to-left label (RFC 5893, section 2), are checked here.
#include <unicode/unorm2.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "codec/punycode.h"
#include "idna/character_table.h"
#include "idna/uts46_reasons.h"

namespace idn::uts46 {

namespace {

// Stands for what is not a character: ICU judges a name that holds it.
constexpr char32_t NO_CHARACTER = 0xFFFD;

// The next code point of UTF-8, or NO_CHARACTER for bytes that are not UTF-8 (overlong forms,
// surrogates and values past U+10FFFF among them): a name the shortcut takes is UTF-8.
char32_t next(std::string_view text, std::size_t& i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned lead = byte(i);
  if (lead < 0x80) return text[i++];
  const std::size_t length = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  if (lead < 0xC2 || lead > 0xF4 || text.size() - i < length) {
    ++i;
    return NO_CHARACTER;
  }
  // The second byte's range, narrower after the leads that could start what UTF-8 leaves out.
  const unsigned low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
  const unsigned high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
  char32_t c = lead & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) {
    const unsigned continuation = byte(i + k);
    if (k == 1 ? continuation < low || continuation > high : (continuation & 0xC0) != 0x80) {
      ++i;
      return NO_CHARACTER;
    }
    c = c << 6 | (continuation & 0x3F);
  }
  i += length;
  return c;
}

// The next code point of UTF-16; a lone surrogate stands for itself.
char32_t next(std::u16string_view text, std::size_t& i) { return NextCodePoint(text, i); }

// What the bidi rule asks of a label, gathered as its characters go by.
class LabelDirections {
 public:
  void add(Direction direction) {
    if (seen == 0) first = direction;
    seen |= bit(direction);
    if (direction != Direction::Mark) last = direction;
  }

  // Holds a character that makes the name a bidi domain name.
  bool makesBidiName() const {
    return (seen & (bit(Direction::Right) | bit(Direction::ArabicNumber))) != 0;
  }

  // Keeps the six conditions a label of a bidi domain name must keep.
  bool keepsBidiRule() const {
    const unsigned numbers = bit(Direction::EuropeanNumber) | bit(Direction::ArabicNumber);
    if (first == Direction::Left) {
      return (seen & (bit(Direction::Right) | bit(Direction::ArabicNumber) |
                      bit(Direction::Other))) == 0 &&
             (last == Direction::Left || last == Direction::EuropeanNumber);
    }
    return first == Direction::Right &&
           (seen & (bit(Direction::Left) | bit(Direction::Other))) == 0 &&
           (seen & numbers) != numbers &&
           (last == Direction::Right || last == Direction::EuropeanNumber ||
            last == Direction::ArabicNumber);
  }

 private:
  static constexpr unsigned bit(Direction direction) {
    return 1u << static_cast<unsigned>(direction);
  }

  unsigned seen = 0;
  Direction first = Direction::Other, last = Direction::Other;
};

Direction asciiDirection(char32_t c) {
  return c == '-' ? Direction::Neutral
         : c <= '9' ? Direction::EuropeanNumber
                    : Direction::Left;
}

// Whether normalisation form C joins `c` to `starter`, the character before it.
bool composes(char32_t starter, char32_t c) {
  static const UNormalizer2* const NFC = [] {
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* normalizer = unorm2_getNFCInstance(&status);
    return U_SUCCESS(status) ? normalizer : nullptr;
  }();
  return !NFC ||
         unorm2_composePair(NFC, static_cast<UChar32>(starter), static_cast<UChar32>(c)) >= 0;
}

// A label of characters ICU keeps as they stand, one of them at least outside ASCII: in
// normalisation form C, no mark first, no hyphen first or last, none beside another (where the
// third and fourth places fall depends on how the characters are counted).
template <typename Unit>
Settled judgeLabel(const NameRules& rules, const CharacterTable& table,
                   std::basic_string_view<Unit> label, LabelDirections& directions) {
  if (label.empty() || label.front() == '-' || label.back() == '-') return Settled::No;
  bool wide = false, notIdna2008 = false;
  unsigned lastClass = 0;
  // The character before, if it is one a character that may compose could join: one with no
  // decomposition and a combining class of 0.
  char32_t starter = 0;
  unsigned digitKinds = 0;  // 1 for U+0660..U+0669, 2 for U+06F0..U+06F9
  for (std::size_t i = 0; i < label.size();) {
    const bool first = i == 0;
    const char32_t c = next(label, i);
    if (c < 0x80) {
      if (!IsLowerLdh(c) || (c == '-' && i < label.size() && label[i] == '-')) {
        return Settled::No;
      }
      directions.add(asciiDirection(c));
      lastClass = 0;
      starter = c;
      continue;
    }
    wide = true;
    const CharacterBits bits = table[c];
    if ((bits & KEPT) == 0 && (first || (bits & KEPT_AFTER) == 0)) return Settled::No;
    if ((bits & COMPOSED) == 0 &&
        ((bits & MAY_COMPOSE) == 0 || (bits & UNDECOMPOSED) == 0 || starter == 0 ||
         composes(starter, c))) {
      return Settled::No;
    }
    const unsigned combiningClass = CharacterTable::CombiningClassOf(bits);
    if (combiningClass != 0 && lastClass > combiningClass) return Settled::No;
    lastClass = combiningClass;
    starter = combiningClass == 0 && (bits & UNDECOMPOSED) != 0 ? c : 0;
    directions.add(CharacterTable::DirectionOf(bits));
    if (c >= 0x660 && c <= 0x6F9) digitKinds |= c <= 0x669 ? 1 : c >= 0x6F0 ? 2 : 0;
    notIdna2008 = notIdna2008 || (bits & NOT_IDNA2008) != 0;
  }
  if (!wide || digitKinds == 3) return Settled::No;
  return notIdna2008 && rules.profile == Profile::Registration ? Settled::NotIdna2008
                                                               : Settled::Yes;
}

// Appends the codec's text for an ACE label of lower-case letters, digits and hyphens, not
// ending in a hyphen (a label that would stand for plain ASCII ICU judges). Returns false, with
// `decoded` as it was, for any other label.
template <typename Unit>
bool decodeAce(std::basic_string_view<Unit> label, std::basic_string<Unit>& decoded) {
  if (label.size() <= ACE_PREFIX.size() || label.size() > MAX_LABEL_BYTES ||
      label.back() == '-') {
    return false;
  }
  for (const Unit unit : label) {
    if (!IsLowerLdh(static_cast<std::make_unsigned_t<Unit>>(unit))) return false;
  }
  const std::basic_string_view<Unit> digits = label.substr(ACE_PREFIX.size());
  const std::size_t start = decoded.size();
  try {
    Punycode::Decode(digits, decoded);
    // The codec joins a high and a low surrogate it decodes into the character they would form
    // in UTF-16, where ICU refuses both: the character encodes to other digits.
    const auto supplementary = [](Unit unit) {
      return sizeof(Unit) == 1 ? static_cast<unsigned char>(unit) >= 0xF0
                               : (unit >= 0xD800 && unit <= 0xDFFF);
    };
    if (std::any_of(decoded.begin() + static_cast<std::ptrdiff_t>(start), decoded.end(),
                    supplementary)) {
      thread_local std::basic_string<Unit> encoded;
      encoded.clear();
      Punycode::Encode(std::basic_string_view<Unit>(decoded).substr(start), encoded);
      if (encoded != digits) {
        decoded.resize(start);
        return false;
      }
    }
  } catch (const PunycodeError&) {
    return false;
  }
  return true;
}

// The ACE labels a list repeats (its top-level labels, common words), decoded and judged once
// a thread: finding one again costs far less than decoding it. The room is made all at once the
// first time, as for the labels idna/uts46_labels.cpp keeps.
constexpr std::size_t KNOWN_ACE_LABELS = 4096;  // a power of two
constexpr std::size_t KNOWN_ACE_UNITS = 32;     // longer labels are rarer, and are not kept
constexpr std::size_t KNOWN_TEXT_UNITS = 64;

template <typename Unit>
struct KnownAce {
  const CharacterTable* table = nullptr;  // what it was judged by; none for an empty slot
  bool registration = false;
  std::uint8_t aceUnits = 0, textUnits = 0;
  Settled verdict = Settled::No;
  LabelDirections directions;
  std::array<Unit, KNOWN_ACE_UNITS> ace;
  std::array<Unit, KNOWN_TEXT_UNITS> text;
};

// Where a label of at most KNOWN_ACE_UNITS is kept: its length and first and last few units
// mixed, which tell the labels of a list apart well enough, at a fraction of a full hash's cost.
template <typename Unit>
std::size_t slotOf(std::basic_string_view<Unit> label) {
  const auto unitsAt = [&](std::size_t from) {
    std::uint64_t units = 0;
    const std::size_t count = std::min(label.size() - from, sizeof units / sizeof(Unit));
    std::memcpy(&units, label.data() + from, count * sizeof(Unit));
    return units;
  };
  const std::uint64_t front = unitsAt(0);
  const std::uint64_t back = label.size() * sizeof(Unit) > sizeof front
                                 ? unitsAt(label.size() - sizeof front / sizeof(Unit))
                                 : 0;
  const std::uint64_t mixed = (front * 0x9E3779B97F4A7C15u) ^ (back * 0xC2B2AE3D27D4EB4Fu) ^
                              (label.size() * 0x165667B19E3779F9u);
  return static_cast<std::size_t>(mixed >> 52) & (KNOWN_ACE_LABELS - 1);
}

// Appends the text of the ACE label `label` to `text`, judged by `table`; `text` stays as it was
// for a label refused.
template <typename Unit>
Settled judgeAce(const NameRules& rules, const CharacterTable& table,
                 std::basic_string_view<Unit> label, std::basic_string<Unit>& text,
                 LabelDirections& directions) {
  if (label.size() > KNOWN_ACE_UNITS) {
    const std::size_t start = text.size();
    if (!decodeAce(label, text)) return Settled::No;
    const Settled verdict =
        judgeLabel(rules, table, std::basic_string_view<Unit>(text).substr(start), directions);
    if (verdict == Settled::No) text.resize(start);
    return verdict;
  }
  thread_local const std::unique_ptr<KnownAce<Unit>[]> room(new KnownAce<Unit>[KNOWN_ACE_LABELS]);
  KnownAce<Unit>& known = room[slotOf(label)];
  const bool registration = rules.profile == Profile::Registration;
  if (known.table == &table && known.registration == registration &&
      std::basic_string_view<Unit>(known.ace.data(), known.aceUnits) == label) {
    text.append(known.text.data(), known.textUnits);
    directions = known.directions;
    return known.verdict;
  }
  const std::size_t start = text.size();
  if (!decodeAce(label, text)) return Settled::No;
  const auto decoded = std::basic_string_view<Unit>(text).substr(start);
  const Settled verdict = judgeLabel(rules, table, decoded, directions);
  if (verdict == Settled::No) {
    text.resize(start);
  } else if (decoded.size() <= KNOWN_TEXT_UNITS) {
    known.table = &table;
    known.registration = registration;
    known.aceUnits = static_cast<std::uint8_t>(label.size());
    std::copy(label.begin(), label.end(), known.ace.begin());
    known.textUnits = static_cast<std::uint8_t>(decoded.size());
    std::copy(decoded.begin(), decoded.end(), known.text.begin());
    known.verdict = verdict;
    known.directions = directions;
  }
  return verdict;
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

// Whether `label` keeps the bidi rule.
template <typename Unit>
bool plainKeepsBidiRule(std::basic_string_view<Unit> label) {
  return label.front() >= 'a';  // a letter: the label ends in a letter or a digit
}

}  // namespace

template <typename Unit>
Settled ConvertSettled(const NameRules& rules, const Processing& processing, Operation operation,
                       std::basic_string_view<Unit> name, std::basic_string<Unit>& out) {
  if (rules.profile == Profile::Whatwg && EndsInNumber(name)) return Settled::No;
  const CharacterTable& table = *processing.characters;
  const std::size_t start = out.size();
  const auto refuse = [&] {
    out.resize(start);
    return Settled::No;
  };
  thread_local std::basic_string<Unit> decoded;
  bool bidiName = false, everyLabelKeepsBidiRule = true, notIdna2008 = false;
  const auto settles = [&](Settled verdict) {
    notIdna2008 = notIdna2008 || verdict == Settled::NotIdna2008;
    return verdict != Settled::No;
  };
  for (std::size_t begin = 0; begin <= name.size();) {
    std::size_t end = name.find('.', begin);
    if (end == std::basic_string_view<Unit>::npos) end = name.size();
    const std::basic_string_view<Unit> label = name.substr(begin, end - begin);
    if (begin > 0) out.push_back('.');
    begin = end + 1;
    LabelDirections directions;
    // An empty label, a final dot's among them, is for ICU to judge.
    if (HasAcePrefix(label)) {
      std::basic_string<Unit>& text = operation == Operation::ToUnicode ? out : decoded;
      if (operation == Operation::ToAscii) decoded.clear();
      // The deviations a transitional processing maps stand in ACE form as they are.
      if (!settles(judgeAce(rules, *processing.aceCharacters, label, text, directions))) {
        return refuse();
      }
      if (operation == Operation::ToAscii) out.append(label);
    } else if (IsPlainLabel(label, operation)) {
      out.append(label);
      everyLabelKeepsBidiRule = everyLabelKeepsBidiRule && plainKeepsBidiRule(label);
      continue;
    } else if (!settles(judgeLabel(rules, table, label, directions))) {
      return refuse();
    } else if (operation == Operation::ToUnicode) {
      out.append(label);
    } else if (!appendEncoded(label, out)) {
      return refuse();
    }
    bidiName = bidiName || directions.makesBidiName();
    everyLabelKeepsBidiRule = everyLabelKeepsBidiRule && directions.keepsBidiRule();
  }
  if (table.checksBidi && bidiName && !everyLabelKeepsBidiRule) return refuse();
  if (operation == Operation::ToAscii && out.size() - start > MAX_NAME_BYTES) return refuse();
  if (!notIdna2008) return Settled::Yes;
  out.resize(start);
  return Settled::NotIdna2008;
}

template <typename Unit>
std::string NotIdna2008Reasons(const Processing& processing, std::basic_string_view<Unit> name) {
  std::string reasons;
  thread_local std::basic_string<Unit> decoded;
  thread_local std::vector<char32_t> excluded;
  std::size_t number = 0;
  for (std::size_t begin = 0; begin <= name.size(); ++number) {
    std::size_t end = name.find('.', begin);
    if (end == std::basic_string_view<Unit>::npos) end = name.size();
    std::basic_string_view<Unit> text = name.substr(begin, end - begin);
    begin = end + 1;
    const CharacterTable* table = processing.characters;
    if (HasAcePrefix(text)) {
      decoded.clear();
      Punycode::Decode(text.substr(ACE_PREFIX.size()), decoded);
      text = decoded;
      table = processing.aceCharacters;
    }
    excluded.clear();
    for (std::size_t i = 0; i < text.size() && excluded.size() <= MAX_LISTED_CHARACTERS;) {
      const char32_t c = next(text, i);
      if (((*table)[c] & NOT_IDNA2008) != 0 &&
          std::find(excluded.begin(), excluded.end(), c) == excluded.end()) {
        excluded.push_back(c);
      }
    }
    if (!excluded.empty()) SayNotIdna2008(reasons, number + 1, excluded);
  }
  return reasons;
}

template Settled ConvertSettled(const NameRules&, const Processing&, Operation, std::string_view,
                                std::string&);
template std::string NotIdna2008Reasons(const Processing&, std::string_view);
template std::string NotIdna2008Reasons(const Processing&, std::u16string_view);
template Settled ConvertSettled(const NameRules&, const Processing&, Operation,
                                std::u16string_view, std::u16string&);

}  // namespace idn::uts46
