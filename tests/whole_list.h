#pragma once
// A whole list through the UTF-16 reference converter at once, as tests, fuzzers and benchmarks
// want it.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/list_converter.h"

namespace idn {

struct ListResult {
  std::u16string text;             // the names converted before the first failing line
  std::optional<LineError> error;  // the first failing line, if any
};

// Stops at the first failing line whatever options.onError says.
inline ListResult ConvertList(std::u16string_view text, ListOptions options) {
  options.onError = OnError::Stop;
  ListResult result;
  std::vector<LineError> errors;
  ListConverter converter(options);
  converter.feed(text, result.text, errors);
  converter.finish(result.text, errors);
  if (!errors.empty()) result.error = std::move(errors.front());
  return result;
}

inline ListResult EncodeList(std::u16string_view text) {
  return ConvertList(text, {Direction::Encode});
}

inline ListResult DecodeList(std::u16string_view text) {
  return ConvertList(text, {Direction::Decode});
}

}  // namespace idn
