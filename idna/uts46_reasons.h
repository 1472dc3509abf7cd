#pragma once
// Inside idna/ only: the pieces of the shortcuts, and the words for what ICU refused.
#include <unicode/uidna.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_set>
#include <vector>

#include "codec/punycode.h"
#include "idna/code_points.h"
#include "idna/name_rules.h"
#include "text/name_text.h"

namespace idn::uts46 {

enum class Operation { ToAscii, ToUnicode };

// What ICU makes of each code point alone under one set of option bits (idna/settled_names.cpp).
class CharacterTable;

// ICU's processing for a set of rules: the service opened with its option bits, the error bits
// of the rules ICU checks unasked (hyphens, lengths) that these rules have off, and what the
// service makes of each code point.
struct Processing {
  const UIDNA* service;
  uint32_t ignored;
  const CharacterTable* characters;
  const CharacterTable* aceCharacters;  // for the text of ACE labels, which is never mapped
};

// For a standard profile's rules; the service is opened once a process for each set of bits.
Processing ProcessingFor(const NameRules& rules);

// The table of `service`, opened with `options`: made once a process for each set of bits.
const CharacterTable* CharactersFor(uint32_t options, const UIDNA* service);

// Whether IDNA 2008 leaves out a code point UTS #46 may take (the table's NV8 and XV8 entries).
bool ExcludedFromIdna2008(char32_t c);

// Adds to `reasons` that label `number` holds `characters`, which IDNA 2008 leaves out: one more
// of them than a message lists at most, each once, in order.
void SayNotIdna2008(std::string& reasons, std::size_t number,
                    const std::vector<char32_t>& characters);

// What the shortcut past ICU made of a name.
enum class Settled {
  No,           // ICU must judge it; `out` is as it was
  Yes,          // converted
  NotIdna2008,  // one that ICU takes as it is written, and registration refuses: it holds a
                // character IDNA 2008 leaves out; `out` is as it was
};

// Appends the form ICU would give a name that ICU would take as it is written, every label of it
// plain, or of characters ICU keeps as they stand (ACE labels decoded to such), the bidi rule
// kept: a decoded name as written, an encoded one with its Unicode labels encoded, and the
// lengths kept.
template <typename Unit>
Settled ConvertSettled(const NameRules& rules, const Processing& processing, Operation operation,
                       std::basic_string_view<Unit> name, std::basic_string<Unit>& out);

// What registration says of a name ConvertSettled found Settled::NotIdna2008, as it says it of
// the name's Unicode form.
template <typename Unit>
std::string NotIdna2008Reasons(const Processing& processing, std::basic_string_view<Unit> name);

constexpr std::size_t MAX_LABEL_BYTES = 63;
constexpr std::size_t MAX_NAME_BYTES = 253;

// Runs ICU on a whole name, or on one label, appending its result to `out`; returns ICU's error
// bits (UIDNA_ERROR_...), 0 for a valid name.
uint32_t Process(const Processing& processing, Operation operation, std::u16string_view name,
                 std::u16string& out);
uint32_t ProcessLabel(const Processing& processing, Operation operation,
                      std::u16string_view label, std::u16string& out);

// ICU on the whole name at once, however long (Process goes in pieces where that is quicker).
uint32_t ProcessWhole(const Processing& processing, Operation operation, std::u16string_view name,
                      std::u16string& out);

// After ICU's processing of `name` appended from `start` of `out` with `errors`: every rule the
// name breaks, ICU's and the profile's, `out` cut back to `start`; empty if it breaks none.
std::string Vet(const NameRules& rules, const Processing& processing, Operation operation,
                std::u16string_view name, std::u16string& out, std::size_t start,
                uint32_t errors);

// Every rule `name` breaks, in plain words and by label, for ICU's error bits `errors`.
std::string Reasons(const Processing& processing, Operation operation, std::u16string_view name,
                    uint32_t errors);

// The last label of a name, or the one before a final dot, is a number the URL standard's
// IPv4 parser takes: all decimal digits, or "0x" and hex digits. Such a host is an address, or
// fails, however plain its labels.
template <typename Unit>
bool EndsInNumber(std::basic_string_view<Unit> name) {
  if (!name.empty() && name.back() == '.') name.remove_suffix(1);
  const std::size_t dot = name.rfind('.');
  const auto last = dot == std::basic_string_view<Unit>::npos ? name : name.substr(dot + 1);
  if (last.empty()) return false;
  const auto all = [](auto text, auto digit) { return std::all_of(text.begin(), text.end(), digit); };
  const auto decimal = [](Unit c) { return c >= '0' && c <= '9'; };
  if (all(last, decimal)) return true;
  const auto hex = [&](Unit c) { return decimal(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); };
  return last.size() >= 2 && last[0] == '0' && (last[1] == 'x' || last[1] == 'X') &&
         all(last.substr(2), hex);
}

// A message names a few characters; a hostile label of a million must not take long to explain.
constexpr std::size_t MAX_LISTED_CHARACTERS = 8;

// "U+0041 LATIN CAPITAL LETTER A, ...", the first few of `characters`.
std::string ListedCharacters(const std::vector<char32_t>& characters);

// Whether ICU refuses `character` alone; whether the mapping changes or refuses it.
bool IsDisallowed(const Processing& processing, std::u16string_view character);
bool ChangesUnderMapping(const Processing& processing, std::u16string_view character);

// The characters of `text` for which `refused` holds, each once, in order: one more than a
// message lists at most. Each character is asked about once.
template <typename Refused>
std::vector<char32_t> CharactersWhere(std::u16string_view text, Refused refused) {
  std::vector<char32_t> found;
  // The first characters asked about are looked up where they stand, as a label holds few; a
  // hostile one may hold a million, and the rest go in a set.
  std::array<char32_t, 32> first;
  std::size_t firstCount = 0;
  std::unordered_set<char32_t> more;
  const auto firstTime = [&](char32_t c) {
    const auto end = first.begin() + static_cast<std::ptrdiff_t>(firstCount);
    if (std::find(first.begin(), end, c) != end) return false;
    if (firstCount == first.size()) return more.insert(c).second;
    first[firstCount++] = c;
    return true;
  };
  for (std::size_t i = 0; i < text.size() && found.size() <= MAX_LISTED_CHARACTERS;) {
    const std::size_t begin = i;
    const char32_t c = NextCodePoint(text, i);
    if (firstTime(c) && refused(text.substr(begin, i - begin))) found.push_back(c);
  }
  return found;
}

// What the profile asks beyond ICU's processing of `name` into `converted` (registration's
// unmapped names and IDNA 2008's characters, the URL standard's host rules): the reasons the
// name fails, empty if it passes.
std::string ProfileReasons(const NameRules& rules, const Processing& processing,
                           Operation operation, std::u16string_view name,
                           std::u16string_view converted);

// ToASCII of a name whose labels are all left-to-right, label by label, each label's ACE form
// kept for the next name that holds it; for the Lookup rules alone. Returns false, with `out` as it was, for any other name
// and for any that breaks a rule: the whole name goes to ICU then.
bool EncodeLabelByLabel(std::u16string_view name, std::u16string& out);

// Appends the ACE form of a label the processing found valid: as it is if all ASCII, else "xn--"
// and the codec's Punycode. Throws PunycodeError where the codec does.
inline void AppendAceLabel(std::u16string_view label, std::u16string& out) {
  if (Punycode::isIDN(label)) {
    out.append(ACE_PREFIX_UTF16);
    Punycode::Encode(label, out);
  } else {
    out.append(label);
  }
}

// The lower-case letters, digits and the hyphen: what a plain label is written in.
inline constexpr std::array<bool, 128> LOWER_LDH = [] {
  std::array<bool, 128> ldh{};
  for (char c = 'a'; c <= 'z'; ++c) ldh[static_cast<unsigned char>(c)] = true;
  for (char c = '0'; c <= '9'; ++c) ldh[static_cast<unsigned char>(c)] = true;
  ldh['-'] = true;
  return ldh;
}();

constexpr bool IsLowerLdh(char32_t c) { return c < LOWER_LDH.size() && LOWER_LDH[c]; }

// Lower-case letters, digits and hyphens come out of the mapping unchanged and are never
// right-to-left, so such a label needs only the hyphen rules and, for ToASCII, the length.
// "xn--" labels are not plain: they are decoded.
template <typename Unit>
bool IsPlainLabel(std::basic_string_view<Unit> label, Operation operation) {
  if (label.empty() || (operation == Operation::ToAscii && label.size() > MAX_LABEL_BYTES)) {
    return false;
  }
  for (const Unit unit : label) {
    if (!IsLowerLdh(static_cast<std::make_unsigned_t<Unit>>(unit))) return false;
  }
  if (label.front() == '-' || label.back() == '-') return false;
  return label.size() < 4 || label[2] != '-' || label[3] != '-';
}

}  // namespace idn::uts46
