#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/line_outcome.h"
#include "core/list_options.h"

namespace idn {

class NameConverter;

// The reference the UTF-8 list core is held to by tests, fuzzers and benchmarks, written apart
// from it in UTF-16: no product converts through it. Converts a list of UTF-16 text line by line:
// lines end at CR LF, a lone CR or a lone LF; each line is trimmed of white space at both ends and of a byte-order mark at
// its start; blank lines give nothing; every converted name ends with "\n". Lines that hold text
// come out whole, breaks included, with the names inside them converted. Text may arrive in
// pieces of any size, even with a CR LF split between two pieces.
class ListConverter {
 public:
  // Under OnError::Stop the converter stops at the first failing line and ignores the rest. One
  // name a line is converted by plain Punycode: other rules throw std::invalid_argument.
  explicit ListConverter(const ListOptions& options);
  ~ListConverter();

  // Converts every line completed by `text`, appending names to `out` and failures to `errors`.
  void feed(std::u16string_view text, std::u16string& out, std::vector<LineError>& errors);
  // Converts the last line, which has no line break of its own.
  void finish(std::u16string& out, std::vector<LineError>& errors);

  // True once a line failed and the converter no longer converts.
  bool stopped() const { return halted; }
  // Lines seen so far, blank ones included; after finish(), all of them.
  std::size_t lines() const { return lineNumber; }

 private:
  void convertLine(std::u16string_view line, std::u16string_view lineBreak, std::u16string& out,
                   std::vector<LineError>& errors);

  ListOptions options;
  std::unique_ptr<NameConverter> names;  // for names inside text
  bool halted = false;
  bool afterCr = false;  // the last piece ended in CR: an LF opening the next one belongs to it
  std::size_t lineNumber = 0;
  std::u16string pending;  // start of a line whose end has not arrived yet
};

}  // namespace idn
