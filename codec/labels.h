#pragma once
// One label each way, appended to `out`. On an error they may leave part of a label behind:
// the public forms roll `out` back. Not part of the API.
#include <string>
#include <string_view>

namespace idn::codec {

template <typename Unit>
void encodeLabel(std::basic_string_view<Unit> input, std::basic_string<Unit>& out);

template <typename Unit>
void decodeLabel(std::basic_string_view<Unit> input, std::basic_string<Unit>& out);

}  // namespace idn::codec
