#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace idn {

// Two lists of names as one CSV file (RFC 4180, UTF-8), a row for each pair: a header row
// "unicode,ascii", then the n-th name of `unicode` beside the n-th of `ascii`. Names are the
// lines trimmed as a list's are; blank lines hold none.
struct SideBySide {
  std::optional<std::string> csv;  // none unless both lists hold as many names, and only text
  std::size_t unicodeNames = 0, asciiNames = 0;
  bool loneSurrogate = false;  // a list holds half a surrogate pair, which no file can carry
};

SideBySide SideBySideCsv(std::u16string_view unicode, std::u16string_view ascii);

}  // namespace idn
