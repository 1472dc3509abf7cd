#pragma once
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/line_outcome.h"
#include "core/list_options.h"
#include "core/name_converter.h"
#include "core/name_records.h"
#include "platform/list_file_error.h"

namespace idn {

// A line that did not simply convert, and where it stands among the converted names: after the
// first `outputAt` bytes of its chunk's output.
struct ChunkEvent {
  std::variant<LineError, FlaggedName, LineWarning> what;
  std::size_t outputAt;
};

// The line whose conversion ran out of memory.
struct OutOfMemoryAt {
  std::size_t number;
  std::size_t bytes;
};

// What is said when memory ran out while line `line` of `fileName`, `bytes` long so far, was read
// or converted: a line of a megabyte or more is named as too long to hold.
ListFileError OutOfMemoryError(const std::string& fileName, std::size_t line, std::size_t bytes);
// "FILE:LINE[:COLUMN]: WHAT is not closed within N MB", for an entry or row that is still open
// when `bytes`, the most a reader holds, have been read; no column where `column` is 0.
ListFileError NotClosedWithinError(const std::string& fileName, std::size_t line,
                                   std::size_t column, std::string_view what, std::size_t bytes);

// Bytes of the chunk that are not UTF-8, at `at`; `cutOff` if they are a character that the end
// of the text cuts off.
struct BadBytes {
  std::size_t at;
  bool cutOff;
};

struct ConvertedChunk {
  std::string output;                        // UTF-8: each name ending in "\n", or the text
  std::vector<ChunkEvent> events;            // numbered from the chunk's first line, which is 1
  std::optional<OutOfMemoryAt> outOfMemory;  // ends the chunk at that line
  std::optional<BadBytes> badBytes;          // end the chunk at their line
  ListCounts counts;
  bool stopped = false;  // a line failed under OnError::Stop; the rest were not tried
};

// Where a chunk's text stands among its file's lines: text mode sends a line too long to hold in
// pieces cut between names.
struct ChunkPlace {
  std::size_t column = 1;       // above 1 if the first line goes on from an earlier chunk, there
  bool lastLineGoesOn = false;  // the last line goes on in a later chunk, and is not counted
  bool firstRowIsHeader = false;  // in a table whose field is named, the chunk starts the file
};

// Converts the lines of UTF-8 `text` (under LineHolds::Zone, the entries of a master file: see
// ConvertZone), which end at CR LF, a lone CR or a lone LF; the last one
// may lack its break. Each line is trimmed of white space at both ends, and of a byte-order mark
// at its start (what is left where files were joined); blank lines give nothing; a name the
// converter flags gives nothing but its event. Lines that hold
// text are written whole, breaks included, with the names inside them converted.
//
// With `records`, each name gives its record in place of its converted form (or of its line, in
// text), and a failing one its event after its record.
//
// The text need not have been checked: a line with bytes that are not UTF-8 is found out when it
// fails to convert, or before its text is copied, and ends the chunk with `badBytes`. Checking
// only such lines saves a pass over every byte, as the codec reads every character it converts.
//
// The output is written to the memory of `output` (see OutputBuffer()).
ConvertedChunk ConvertLines(std::string_view text, const ListOptions& options, NameConverter& names,
                            ChunkPlace place = {}, NameRecords* records = nullptr,
                            std::string output = {});

// The same for lines the caller holds, each in UTF-8 and without its break, as a window's list
// holds them: each line is converted where it stands, never joined to the others and split again;
// in text, each comes out with "\n". A line with bytes that are not UTF-8 fails as a line, with
// the reason "not UTF-8": there is no file whose offset could be named.
ConvertedChunk ConvertLineList(std::span<const std::string_view> lines, const ListOptions& options,
                               NameConverter& names);

// `line` without the white space at both ends, and a byte-order mark at its start, that a list's
// lines are trimmed of. Most lines are a name alone, neither end white space or a byte-order
// mark: they are told apart here, in the caller, and only the others trimmed by TrimSpaces().
std::string_view TrimSpaces(std::string_view line);
inline std::string_view TrimLine(std::string_view line) {
  if (line.empty()) return line;
  const auto byte = [&line](std::size_t at) { return static_cast<unsigned char>(line[at]); };
  const auto plain = [](unsigned char c) { return c > ' ' && c < 0x80; };
  // A wide space, or a byte-order mark, is led by C2, E1, E2, E3 or EF.
  const auto plainStart = [](unsigned char c) {
    return c < 0x80 ? c > ' ' : c != 0xC2 && c != 0xE1 && c != 0xE2 && c != 0xE3 && c != 0xEF;
  };
  // A wide space that ends a line has C2, 80, 81 or 9A before its last byte.
  const auto plainEnd = [&] {
    const unsigned char last = byte(line.size() - 1);
    if (last < 0x80) return plain(last);
    const unsigned char before = line.size() > 1 ? byte(line.size() - 2) : 0;
    return before != 0xC2 && before != 0x80 && before != 0x81 && before != 0x9A;
  };
  if (plainStart(byte(0)) && plainEnd()) return line;
  return TrimSpaces(line);
}

// Marks the chunk's first bytes that are not UTF-8 if `line`, at `lineStart`, holds some, and
// returns true; `atEnd` if nothing follows the line, so a character may be cut off by the end
// of the text.
bool FoundBadBytes(std::string_view line, std::size_t lineStart, bool atEnd,
                   ConvertedChunk& chunk);

// `buffer`, emptied, with room for `bytes` and not much more: a chunk's output goes to memory an
// earlier chunk's output held.
std::string OutputBuffer(std::string buffer, std::size_t bytes);

// Just past the last line break in text[from..], or 0 if there is none. A CR counts only when
// the byte after it is known, since an LF there would belong to it.
std::size_t LastLineEnd(std::string_view text, std::size_t from = 0);

}  // namespace idn
