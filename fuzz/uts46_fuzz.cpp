// The standards mode and the look-alike check on any UTF-16: their own errors are the only way
// out, a failure leaves the caller's buffer alone, and the shortcuts agree with ICU on every name.
#include <cstddef>
#include <cstdint>
#include <string>

#include "codec/punycode.h"
#include "fuzz/fuzz_input.h"
#include "idna/lookalike.h"
#include "idna/uts46.h"

using idn::Uts46;
using idn::fuzz::check;

namespace {

using Convert = void (*)(std::u16string_view, std::u16string&, const idn::NameRules&,
                         Uts46::Shortcut);

// Every profile, and one with every rule a switch turns off.
constexpr idn::NameRules PROFILES[] = {
    {idn::Profile::Lookup},
    {idn::Profile::Registration},
    {idn::Profile::Transitional},
    {idn::Profile::Whatwg},
    {idn::Profile::Lookup, 0x1F, true},
};

// The output after "kept", or the message of the failure, which must have left "kept" alone.
std::u16string outcome(Convert convert, std::u16string_view input, const idn::NameRules& rules,
                       Uts46::Shortcut shortcut) {
  std::u16string out = u"kept";
  try {
    convert(input, out, rules, shortcut);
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
  for (const Convert convert :
       {static_cast<Convert>(Uts46::ToAscii), static_cast<Convert>(Uts46::ToUnicode)}) {
    for (const idn::NameRules& rules : PROFILES) {
      check(outcome(convert, input, rules, Uts46::Shortcut::Take) ==
            outcome(convert, input, rules, Uts46::Shortcut::Skip));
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
