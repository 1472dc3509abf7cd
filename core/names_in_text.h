#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/chunk_conversion.h"
#include "core/list_options.h"
#include "core/name_converter.h"

namespace idn {

// Where a name stands in a line, in bytes.
struct NameSpan {
  std::size_t begin;
  std::size_t size;
};

// Finds, left to right, the names in a line of UTF-8 text that `direction` converts. A name is a
// longest run of name characters and full stops, without the full stops at its ends; in a URL
// only the host counts, and in an e-mail address only the domain. Encode takes names of two
// labels or more with a label outside ASCII, decode names with an "xn--" label.
class NameFinder {
 public:
  NameFinder(std::string_view line, Direction direction) : line(line), direction(direction) {}

  // Sets `span` to the next name and returns true, or returns false when there is none.
  bool next(NameSpan& span);
  // Once next() has returned false: true if every byte of the line was UTF-8.
  bool allUtf8() const { return utf8; }

 private:
  // A longest run of name characters and full stops, and what its name holds.
  struct Run {
    std::size_t end = 0;                               // just past the run
    std::size_t nameBegin = 0, nameEnd = 0;            // without the full stops at its ends
    bool severalLabels = false, outsideAscii = false;  // outside ASCII: a label's character
    bool ace = false;                                  // a label starts with "xn--"
  };
  Run scanRun(std::size_t i) const;
  bool isScheme(std::size_t begin, std::size_t end) const;
  bool beforeAddressSign(std::size_t begin, std::size_t end);
  bool offer(const Run& run, NameSpan& span) const;
  std::size_t authorityEnd(std::size_t i, std::size_t& host) const;
  std::size_t urlEnd(std::size_t i) const;

  std::string_view line;
  Direction direction;
  std::size_t at = 0;
  // The stretch of address characters looked at last, and whether an "@" follows it: each
  // character is looked at once however many runs the stretch holds.
  std::size_t addressEnd = 0;
  bool beforeAt = false;
  bool utf8 = true;
};

// Just past the last place in `text` where a line may be cut into pieces that convert alike
// apart: after an ASCII space or control, which no name, URL or address runs across (CR and LF
// aside, which end lines); 0 if there is none after text[from].
std::size_t LastCutBetweenNames(std::string_view text, std::size_t from = 0);

// A name in a line that could not be converted.
struct NameError {
  std::size_t column;   // 1-based, in characters
  std::string name;     // the name as it stood, in UTF-8
  std::string message;  // the converter's reason
};

// What became of a line: whether every name in it converted, how many did, and whether all of it
// was UTF-8.
struct LineConversion {
  bool converted = true;
  std::size_t names = 0;
  bool utf8 = true;
};

// Appends `line` to `out` with every name NameFinder finds in it converted by `names` and every
// other byte as it was. A name that does not convert is written as it was and added to `errors`
// with the converter's reason: text holds names to convert, never names to check.
LineConversion ConvertNamesInLine(std::string_view line, Direction direction, NameConverter& names,
                                  std::string& out, std::vector<NameError>& errors);

// One line of a chunk in text mode, its line break included: appends it to the chunk's output
// with its names converted, and its failing names to the chunk's errors as line `number`, each
// message standing before the line. Under OnError::Stop a failing name takes the whole line back
// out and stops the chunk. With `records`, the line gives a record for each name and nothing
// else, and the records end with a failing one. Returns false if the line holds bytes that are
// not UTF-8, which the chunk must not copy: the caller takes the line back out.
bool ConvertTextLine(std::string_view line, std::size_t number, const ListOptions& options,
                     NameConverter& names, NameRecords* records, ConvertedChunk& chunk);

}  // namespace idn
