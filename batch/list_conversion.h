#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace idn {

enum class Direction { Encode, Decode };

// A line the codec could not convert.
struct LineError {
  std::size_t number;   // 1-based, counting blank lines too
  std::u16string text;  // the line as it stood, before trimming
  std::string message;  // the codec's reason
};

// Converts a list line by line: lines end at CR LF, a lone CR or a lone LF; each line is trimmed
// of white space at both ends; blank lines give nothing; every converted name ends with "\n".
// Text may arrive in pieces of any size, even with a CR LF split between two pieces.
class ListConverter {
 public:
  // Without `keepGoing` the converter stops at the first failing line and ignores the rest.
  ListConverter(Direction direction, bool keepGoing);

  // Converts every line completed by `text`, appending names to `out` and failures to `errors`.
  void feed(std::u16string_view text, std::u16string& out, std::vector<LineError>& errors);
  // Converts the last line, which has no line break of its own.
  void finish(std::u16string& out, std::vector<LineError>& errors);

  // True once a line failed and the converter no longer converts.
  bool stopped() const { return stopped_; }
  // Lines seen so far, blank ones included; after finish(), all of them.
  std::size_t lines() const { return lineNumber; }

 private:
  void convertLine(std::u16string_view line, std::u16string& out, std::vector<LineError>& errors);

  Direction direction;
  bool keepGoing;
  bool stopped_ = false;
  bool afterCr = false;  // the last piece ended in CR: an LF opening the next one belongs to it
  std::size_t lineNumber = 0;
  std::u16string pending;  // start of a line whose end has not arrived yet
};

struct ListResult {
  std::u16string text;             // the names converted before the first failing line
  std::optional<LineError> error;  // the first failing line, if any
};

// A whole list at once, stopping at the first failing line.
ListResult EncodeList(std::u16string_view text);
ListResult DecodeList(std::u16string_view text);

}  // namespace idn
