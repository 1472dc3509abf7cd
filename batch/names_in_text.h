#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "batch/list_conversion.h"

namespace idn {

// Where a name stands in a line, in UTF-16 units.
struct NameSpan {
  std::size_t begin;
  std::size_t size;
};

// Calls `found` with every name in `line` that `direction` converts, left to right. A name is a
// longest run of name characters and full stops, without the full stops at its ends; in a URL
// only the host counts, and in an e-mail address only the domain. Encode takes names of two
// labels or more with a character outside ASCII, decode names with an "xn--" label.
void FindNamesInLine(std::u16string_view line, Direction direction,
                     const std::function<void(NameSpan)>& found);

// A name in a line that could not be converted.
struct NameError {
  std::size_t column;   // 1-based, in characters
  std::u16string name;  // the name as it stood
  std::string message;  // the converter's reason
};

// Converts one name onto the end of `out`; returns the reason it cannot, leaving `out` as it was.
using NameConversion = std::function<std::string(std::u16string_view name, std::u16string& out)>;

// Appends `line` to `out` with every name FindNamesInLine finds in it converted by `convert`
// and every other character as it was. A name that fails is written as it was and added to
// `errors`. Returns false if one did.
bool ConvertNamesInLine(std::u16string_view line, Direction direction,
                        const NameConversion& convert, std::u16string& out,
                        std::vector<NameError>& errors);

}  // namespace idn
