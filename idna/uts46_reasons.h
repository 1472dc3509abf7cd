#pragma once
// Inside idna/ only: the pieces of the shortcuts, and the words for what ICU refused.
#include <unicode/uidna.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "codec/punycode.h"
#include "text/name_text.h"

namespace idn::uts46 {

enum class Operation { ToAscii, ToUnicode };

constexpr std::size_t MAX_LABEL_BYTES = 63;
constexpr std::size_t MAX_NAME_BYTES = 253;

// Runs ICU on a whole name, or on one label, appending its result to `out`; returns ICU's error
// bits (UIDNA_ERROR_...), 0 for a valid name.
uint32_t Process(Operation operation, std::u16string_view name, std::u16string& out);
uint32_t ProcessLabel(Operation operation, std::u16string_view label, std::u16string& out);

// Every rule `name` breaks, in plain words and by label, for ICU's error bits `errors`.
std::string Reasons(Operation operation, std::u16string_view name, uint32_t errors);

// ToASCII of a name whose labels are all left-to-right, label by label, each label's ACE form
// kept for the next name that holds it. Returns false, with `out` as it was, for any other name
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

// Lower-case letters, digits and hyphens come out of the mapping unchanged and are never
// right-to-left, so such a label needs only the hyphen rules and, for ToASCII, the length.
// "xn--" labels are not plain: they are decoded.
template <typename Unit>
bool IsPlainLabel(std::basic_string_view<Unit> label, Operation operation) {
  static constexpr std::array<bool, 128> PLAIN = [] {
    std::array<bool, 128> plain{};
    for (char c = 'a'; c <= 'z'; ++c) plain[static_cast<unsigned char>(c)] = true;
    for (char c = '0'; c <= '9'; ++c) plain[static_cast<unsigned char>(c)] = true;
    plain['-'] = true;
    return plain;
  }();
  if (label.empty() || (operation == Operation::ToAscii && label.size() > MAX_LABEL_BYTES)) {
    return false;
  }
  for (const Unit unit : label) {
    const auto c = static_cast<std::make_unsigned_t<Unit>>(unit);
    if (c >= PLAIN.size() || !PLAIN[c]) return false;
  }
  if (label.front() == '-' || label.back() == '-') return false;
  return label.size() < 4 || label[2] != '-' || label[3] != '-';
}

}  // namespace idn::uts46
