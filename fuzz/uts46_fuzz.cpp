// The standards mode and the look-alike check on any UTF-16, and on names of the characters the
// shortcuts judge one by one, as written and in ACE form: their own errors are the only way out,
// a failure leaves the caller's buffer alone, and the shortcuts agree with ICU on every name, in
// UTF-16 and in UTF-8.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "codec/punycode.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/utf8_forms.h"
#include "idna/lookalike.h"
#include "idna/uts46.h"
#include "tests/uts46_whole_name.h"

using idn::Uts46;
using idn::fuzz::check;

namespace {

using Convert = void (*)(std::u16string_view, std::u16string&, const idn::NameRules&);
using Convert8 = void (*)(std::string_view, std::string&, const idn::NameRules&);

// Every profile, the joiner rule off alone (what ICU keeps then differs), and profiles with
// every rule a switch turns off.
constexpr idn::NameRules PROFILES[] = {
    {idn::Profile::Lookup},
    {idn::Profile::Registration},
    {idn::Profile::Transitional},
    {idn::Profile::Whatwg},
    {idn::Profile::Lookup, 0x1F, true},
    {idn::Profile::Lookup, static_cast<std::uint8_t>(idn::Rule::Joiners)},
    {idn::Profile::Registration, 0x1F},
    {idn::Profile::Whatwg, 0, true},
};

// Letters a list holds, ASCII and not; marks in and out of their order, alone and after what
// they compose with; what the mapping changes or drops; what the joiner and CONTEXTO rules
// judge; each bidi class the bidi rule tells apart; full stops, a surrogate and characters
// outside the first plane.
constexpr char32_t ALPHABET[] = {
    'a',     'x',     'z',     '0',     '9',     '-',     '.',     'A',     'X',     0xDF,
    0x3C2,   0x3B1,   0xE9,    0x301,   0x307,   0x316,   0x345,   0x1E8B,  0x915,   0x93C,
    0x93F,   0x94D,   0xE01,   0xE31,   0x200C,  0x200D,  0xB7,    0x375,   0x30FB,  0x30A2,
    0x4E2D,  0xD55C,  0x1100,  0x1161,  0x11A8,  0x5D0,   0x5B0,   0x627,   0x661,   0x6F1,
    0x1F600, 0x2764,  0x2260,  0x24B6,  0xAD,    0xFFFD,  0x3002,  0xFF0E,  0xD800,  0x23A05,
    0xE0100, 0x300,   0x1D165, 0x110BA, 0x0,     0x5F,    0x5E9,   0x644,   0x64B,   0x660,
    0x6F0,   0x5F3,   0xA7,    0xE3F,   0x3007,  0x200E,  0x10900, 0x1E900, 0x6DD,   0x2135,
};

// A name of ALPHABET's characters, one for each byte.
std::u16string alphabetName(const std::uint8_t* data, std::size_t size) {
  std::u16string name;
  for (std::size_t j = 0; j < size; ++j) {
    const char32_t c = ALPHABET[data[j] % std::size(ALPHABET)];
    if (c > 0xFFFF) {
      name.push_back(static_cast<char16_t>(0xD7C0 + (c >> 10)));
      name.push_back(static_cast<char16_t>(0xDC00 | (c & 0x3FF)));
    } else {
      name.push_back(static_cast<char16_t>(c));
    }
  }
  return name;
}

// The output after "kept", or the message of the failure, which must have left "kept" alone.
template <typename Unit, typename Function>
std::basic_string<Unit> outcome(Function convert, std::basic_string_view<Unit> input,
                                const idn::NameRules& rules) {
  const std::basic_string<Unit> kept = {'k', 'e', 'p', 't'};
  std::basic_string<Unit> out = kept;
  try {
    convert(input, out, rules);
    return out.substr(4);
  } catch (const idn::Uts46Error& error) {
    check(out == kept);
    const std::string message = "failed: " + std::string(error.what());
    check(message.size() > 8);
    return std::basic_string<Unit>(message.begin(), message.end());
  }
}

void compareWithIcu(std::u16string_view input) {
  const std::pair<Convert, Convert> withAndWithoutShortcuts[] = {
      {Uts46::ToAscii, idn::test::IcuToAscii},
      {Uts46::ToUnicode, idn::test::IcuToUnicode},
  };
  for (const auto& [shortcuts, icu] : withAndWithoutShortcuts) {
    for (const idn::NameRules& rules : PROFILES) {
      check(outcome(shortcuts, input, rules) == outcome(icu, input, rules));
    }
  }
  const std::optional<std::string> bytes = idn::fuzz::utf8(input);
  if (!bytes) return;
  const std::pair<Convert8, Convert8> withAndWithoutShortcuts8[] = {
      {Uts46::ToAscii, idn::test::IcuToAscii},
      {Uts46::ToUnicode, idn::test::IcuToUnicode},
  };
  for (const auto& [shortcuts, icu] : withAndWithoutShortcuts8) {
    for (const idn::NameRules& rules : PROFILES) {
      check(outcome(shortcuts, std::string_view(*bytes), rules) ==
            outcome(icu, std::string_view(*bytes), rules));
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::u16string input = idn::fuzz::unitsFrom(data, size);
  compareWithIcu(input);
  const std::u16string name = alphabetName(data, size);
  compareWithIcu(name);
  try {
    compareWithIcu(idn::Punycode::EncodingDomain(name));
  } catch (const idn::PunycodeError&) {
  }
  for (const idn::NameRules rules : {idn::NameRules::Plain, idn::NameRules::Uts46}) {
    try {
      idn::CheckLookalikes(input, rules);
    } catch (const idn::PunycodeError&) {
    } catch (const idn::Uts46Error&) {
    }
  }
  return 0;
}
