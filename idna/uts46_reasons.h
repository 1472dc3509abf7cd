#pragma once
// Inside idna/ only: the ICU service and the words for what it refused.
#include <unicode/uidna.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace idn::uts46 {

enum class Operation { ToAscii, ToUnicode };

const UIDNA* Service();

// Runs ICU on a whole name, or on one label, appending its result to `out`; returns ICU's error
// bits (UIDNA_ERROR_...), 0 for a valid name.
uint32_t Process(Operation operation, std::u16string_view name, std::u16string& out);
uint32_t Process(Operation operation, std::string_view name, std::string& out);  // UTF-8
uint32_t ProcessLabel(Operation operation, std::u16string_view label, std::u16string& out);

// Every rule `name` breaks, in plain words and by label, for ICU's error bits `errors`.
std::string Reasons(Operation operation, std::u16string_view name, uint32_t errors);

}  // namespace idn::uts46
