#pragma once
// ICU's own ToASCII and ToUnicode on every name, whole, with the words and profile rules of
// idn::Uts46: what Uts46's shortcuts must agree with, and what they save (a long name of many
// labels takes time in the square of its length here).
#include <string>
#include <string_view>

#include "idna/name_rules.h"

namespace idn::test {

void IcuToAscii(std::u16string_view name, std::u16string& out,
                const NameRules& rules = NameRules::Uts46);
void IcuToUnicode(std::u16string_view name, std::u16string& out,
                  const NameRules& rules = NameRules::Uts46);

// The same on valid UTF-8.
void IcuToAscii(std::string_view name, std::string& out,
                const NameRules& rules = NameRules::Uts46);
void IcuToUnicode(std::string_view name, std::string& out,
                  const NameRules& rules = NameRules::Uts46);

}  // namespace idn::test
