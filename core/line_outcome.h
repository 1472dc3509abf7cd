#pragma once
// What became of the lines of a list that did not simply convert, as the pipeline hands them to
// its sink in order, and what became of the list as a whole.
#include <cstddef>
#include <string>
#include <vector>

namespace idn {

// A line that could not be converted; in text, a name inside it.
struct LineError {
  std::size_t number;      // 1-based, counting blank lines too
  std::u16string text;     // the line as it stood, before trimming; in text, the failing name
  std::string message;     // the converter's reason
  std::size_t column = 0;  // in text, where the name starts: 1-based, in characters
};

// A name that reads but could pass for another, and what makes it so. UTF-8 throughout.
struct FlaggedName {
  std::size_t number;  // its line, as for LineError
  std::string unicode, ace;
  std::vector<std::string> findings;
  std::u32string hidden;  // characters of the name that show as nothing or as a gap
};

// Something written as it stood, which the reader may not expect and which fails nothing: in a
// zone file, a record whose names are not read.
struct LineWarning {
  std::size_t number;   // its line, as for LineError
  std::u16string text;  // the line
  std::string message;
};

// What the core counted of a list: its lines, blank ones included, and what became of its names.
struct ListCounts {
  std::size_t lines = 0;
  std::size_t converted = 0;
  std::size_t failed = 0;
  std::size_t flagged = 0;

  ListCounts& operator+=(const ListCounts& more) {
    lines += more.lines;
    converted += more.converted;
    failed += more.failed;
    flagged += more.flagged;
    return *this;
  }
};

}  // namespace idn
