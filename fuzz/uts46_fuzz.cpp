// The standards mode and the look-alike check on any UTF-16: their own errors are the only way
// out, a failure leaves the caller's buffer alone, and the shortcuts agree with ICU on every name.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "codec/punycode.h"
#include "fuzz/fuzz_input.h"
#include "idna/lookalike.h"
#include "idna/uts46.h"
#include "tests/uts46_whole_name.h"

using idn::Uts46;
using idn::fuzz::check;

namespace {

using Convert = void (*)(std::u16string_view, std::u16string&, const idn::NameRules&);

// Every profile, and one with every rule a switch turns off.
constexpr idn::NameRules PROFILES[] = {
    {idn::Profile::Lookup},
    {idn::Profile::Registration},
    {idn::Profile::Transitional},
    {idn::Profile::Whatwg},
    {idn::Profile::Lookup, 0x1F, true},
};

// The output after "kept", or the message of the failure, which must have left "kept" alone.
std::u16string outcome(Convert convert, std::u16string_view input, const idn::NameRules& rules) {
  std::u16string out = u"kept";
  try {
    convert(input, out, rules);
    return out.substr(4);
  } catch (const idn::Uts46Error& error) {
    check(out == u"kept");
    const std::string message = error.what();
    check(!message.empty());
    return u"failed: " + std::u16string(message.begin(), message.end());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::u16string input = idn::fuzz::unitsFrom(data, size);
  const std::pair<Convert, Convert> withAndWithoutShortcuts[] = {
      {Uts46::ToAscii, idn::test::IcuToAscii},
      {Uts46::ToUnicode, idn::test::IcuToUnicode},
  };
  for (const auto& [shortcuts, icu] : withAndWithoutShortcuts) {
    for (const idn::NameRules& rules : PROFILES) {
      check(outcome(shortcuts, input, rules) == outcome(icu, input, rules));
    }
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
