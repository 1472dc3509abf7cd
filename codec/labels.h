#pragma once
// One label each way, appended to `out`. On an error they may leave part of a label behind:
// the public forms roll `out` back. Not part of the API.
#include <string>
#include <string_view>

namespace idn::codec {

template <typename Unit>
void encodeLabel(std::basic_string_view<Unit> input, std::basic_string<Unit>& out);

// Returns the highest code point it decoded beyond the basic ones, or 0 if there were none: no
// character above it need be looked for in what it appended.
template <typename Unit>
char32_t decodeLabel(std::basic_string_view<Unit> input, std::basic_string<Unit>& out);

}  // namespace idn::codec
