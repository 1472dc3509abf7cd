#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "core/list_options.h"
#include "core/name_converter.h"

namespace idn {

// The standards mode for the list core (idna/, on ICU). In a build without ICU every name fails
// with a reason that says so.

// Appends the standard form of `name` to `out`; or leaves `out` as it was and sets `reason`.
void ConvertStandardName(Direction direction, std::u16string_view name, std::u16string& out,
                         std::string& reason);

std::unique_ptr<NameConverter> MakeStandardNames(Direction direction);

}  // namespace idn
