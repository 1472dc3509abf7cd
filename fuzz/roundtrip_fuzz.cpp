// Encoding and decoding back, for labels and whole names.
#include <cstddef>
#include <cstdint>
#include <string>

#include "codec/punycode.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/utf8_forms.h"

using idn::fuzz::check;

namespace {

bool isAscii(std::u16string_view text) { return !idn::Punycode::isIDN(text); }

bool isSeparator(char16_t c) {
  return c == u'.' || c == u'\u3002' || c == u'\uFF0E' || c == u'\uFF61';
}

bool startsWithAcePrefix(std::u16string_view label) {
  if (label.size() <= 4) return false;
  for (std::size_t j = 0; j < 4; ++j) {
    const char16_t c = label[j];
    if (c != u"xn--"[j] && c != u"XN--"[j]) return false;
  }
  return true;
}

// DecodingDomain(EncodingDomain(name)) == name holds exactly when, for a name EncodingDomain
// accepts:
//  - it holds no lone surrogate: a decoded name must be text;
//  - it has no U+3002, U+FF0E or U+FF61: encoding writes every separator as '.';
//  - none of its all-ASCII labels starts with "xn--" in any case and goes on after it: encoding
//    leaves such a label as it is, and decoding then decodes it (or fails). Its result can never
//    be the label itself: the decoded label's ASCII is the part before the last '-', shorter
//    than the label, and anything decoded besides is not ASCII.
// Everything else comes back: labels with a unit outside ASCII go through Encode and Decode;
// other labels, empty ones and a final '.' pass through both unchanged.
bool comesBack(std::u16string_view name) {
  if (!idn::fuzz::utf8(name)) return false;
  std::size_t begin = 0;
  for (std::size_t j = 0; j <= name.size(); ++j) {
    if (j < name.size() && !isSeparator(name[j])) continue;
    if (j < name.size() && name[j] != u'.') return false;
    const std::u16string_view label = name.substr(begin, j - begin);
    if (isAscii(label) && startsWithAcePrefix(label)) return false;
    begin = j + 1;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::u16string input = idn::fuzz::unitsFrom(data, size);

  try {
    const std::u16string ace = idn::Punycode::Encode(input);
    check(isAscii(ace));
    check(idn::Punycode::Decode(ace) == input);
    // Back from UTF-8 too: the input's UTF-8 form, or a refusal of its lone surrogate.
    idn::fuzz::checkSameOnUtf8(ace,
                               [](auto label, auto& text) { idn::Punycode::Decode(label, text); });
  } catch (const idn::PunycodeError&) {
    // Encode refuses only labels whose numbers overflow; nothing to give back then.
  }
  idn::fuzz::checkSameOnUtf8(input,
                             [](auto label, auto& text) { idn::Punycode::Encode(label, text); });

  std::u16string ace;
  try {
    ace = idn::Punycode::EncodingDomain(input);
  } catch (const idn::PunycodeError&) {
    return 0;
  }
  check(isAscii(ace));
  const auto encodeName = [](auto name, auto& text) { idn::Punycode::EncodingDomain(name, text); };
  idn::fuzz::checkSameOnUtf8(input, encodeName);
  if (comesBack(input)) {
    check(idn::Punycode::DecodingDomain(ace) == input);
  } else {
    try {
      check(idn::Punycode::DecodingDomain(ace) != input);
    } catch (const idn::PunycodeError&) {
      // An ASCII label that merely looks encoded need not decode.
    }
  }
  return 0;
}
