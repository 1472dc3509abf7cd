#include "core/chunk_conversion.h"

#include <cstdio>
#include <new>
#include <utility>

#include "core/field_conversion.h"
#include "core/names_in_text.h"
#include "core/punycode_names.h"
#include "core/zone_conversion.h"
#include "text/byte_scan.h"
#include "text/name_text.h"
#include "text/quoting.h"
#include "text/utf8.h"

namespace idn {

namespace {

constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";
constexpr std::size_t SHOWN_FINDING_UNITS = 200;
constexpr std::size_t MEGABYTE = std::size_t{1} << 20;
// What a record says of each name plain Punycode converted.
const NameOutcome CONVERTED = NameOutcome::Converted();

bool isAsciiSpace(char c) { return static_cast<unsigned char>(c) < 0x80 && IsWhiteSpace(c); }

// The length of the white space character, or byte-order mark, at the start of `s`; or 0.
std::size_t spaceAtStart(std::string_view s) {
  if (isAsciiSpace(s[0])) return 1;
  const unsigned char lead = static_cast<unsigned char>(s[0]);
  if (lead < 0xC2) return 0;
  const std::size_t length = lead < 0xE0 ? 2 : 3;
  if (s.size() < length) return 0;
  const std::string_view c = s.substr(0, length);
  return IsWideSpace(c) || c == BYTE_ORDER_MARK ? length : 0;
}

std::size_t spaceAtEnd(std::string_view s) {
  if (isAsciiSpace(s.back())) return 1;
  if (static_cast<unsigned char>(s.back()) < 0x80) return 0;
  for (std::size_t length : {std::size_t{2}, std::size_t{3}}) {
    if (s.size() >= length && IsWideSpace(s.substr(s.size() - length))) return length;
  }
  return 0;
}

}  // namespace

std::string_view TrimSpaces(std::string_view line) {
  while (!line.empty()) {
    const std::size_t length = spaceAtStart(line);
    if (length == 0) break;
    line.remove_prefix(length);
  }
  while (!line.empty()) {
    const std::size_t length = spaceAtEnd(line);
    if (length == 0) break;
    line.remove_suffix(length);
  }
  return line;
}

bool FoundBadBytes(std::string_view line, std::size_t lineStart, bool atEnd,
                   ConvertedChunk& chunk) {
  const DecodedBytes checked = CheckUtf8(line, Utf8Input::Partial);
  if (!checked.invalid && checked.consumed == line.size()) return false;
  chunk.badBytes = BadBytes{lineStart + checked.consumed, !checked.invalid && atEnd};
  return true;
}

namespace {

// The column of `name`, which stands in `line` after the white space TrimLine() dropped.
std::size_t columnOf(std::string_view line, std::string_view name) {
  std::size_t column = 1;
  for (const char* c = line.data(); c != name.data(); ++c) {
    if ((static_cast<unsigned char>(*c) & 0xC0) != 0x80) ++column;
  }
  return column;
}

// What convertListLine() does with the outcome of `name`, on `line`, other than a name that
// simply converted without records: out of the loop every line goes through.
[[gnu::noinline]] bool keepOutcome(std::string_view line, std::string_view name,
                                   const ListOptions& options, NameRecords* records,
                                   ConvertedChunk& chunk, NameOutcome& outcome,
                                   NameOutcome& failed) {
  if (outcome.status == NameOutcome::Status::Failed) {
    failed = std::move(outcome);
    return false;
  }
  if (records) {
    records->append(chunk.counts.lines, columnOf(line, name), name, outcome, chunk.output);
  }
  switch (outcome.status) {
    case NameOutcome::Status::Converted:
      if (!records) chunk.output.push_back('\n');
      ++chunk.counts.converted;
      // Shown in part in ACE form, and asked why.
      if (options.explainDisplay && !outcome.findings.empty()) {
        std::string message = "shown in ACE form in part: ";
        for (const std::string& finding : outcome.findings) {
          std::u16string wide;
          AppendUtf16FromUtf8(finding, wide, Utf8Input::Whole);
          if (&finding != outcome.findings.data()) message += "; ";
          message += QuoteForMessage(wide, SHOWN_FINDING_UNITS, outcome.hidden);
        }
        std::u16string shown;
        AppendUtf16FromUtf8(line, shown, Utf8Input::Whole);
        chunk.events.push_back(
            {LineWarning{chunk.counts.lines, std::move(shown), std::move(message)},
             chunk.output.size()});
      }
      return true;
    case NameOutcome::Status::Flagged:
      chunk.events.push_back(
          {FlaggedName{chunk.counts.lines, std::move(outcome.unicode), std::move(outcome.ace),
                       std::move(outcome.findings), std::move(outcome.hidden)},
           chunk.output.size()});
      ++chunk.counts.flagged;
      return true;
    case NameOutcome::Status::Failed:
      break;
  }
  return true;
}

// One line of a list is one name: converts it (with `records`, writes its record), or keeps its
// outcome for the sink. Returns false for a name that failed, its outcome moved to `failed` for
// the caller to record (a million names are not worth a million optional outcomes).
// `plain`, if the converter is plain Punycode, is called directly, and a converted name builds
// no outcome. The caller finds it by a cast, once a chunk, rather than by
// a virtual of the converter interface: only a call the compiler sees through is inlined into this
// loop (through the interface, plain encode and decode run more instructions a name), and a
// converter that took runs of lines itself would know of lines, which no converter does.
[[gnu::always_inline]] inline bool convertListLine(std::string_view line,
                                                   const ListOptions& options, NameConverter& names,
                                                   PunycodeNames* plain, NameRecords* records,
                                                   ConvertedChunk& chunk, NameOutcome& failed) {
  const std::string_view name = TrimLine(line);
  if (name.empty()) return true;
  if (plain && records) {
    if (!records->convert(name, *plain, failed)) return false;
    records->append(chunk.counts.lines, columnOf(line, name), name, CONVERTED, chunk.output);
    ++chunk.counts.converted;
    return true;
  }
  if (plain) {
    if (!plain->convertInto(name, chunk.output, failed)) return false;
    chunk.output.push_back('\n');
    ++chunk.counts.converted;
    return true;
  }
  NameOutcome outcome = records ? records->convert(name, names) : names.convert(name, chunk.output);
  if (!records && outcome.status == NameOutcome::Status::Converted && outcome.findings.empty()) {
    chunk.output.push_back('\n');
    ++chunk.counts.converted;
    return true;
  }
  return keepOutcome(line, name, options, records, chunk, outcome, failed);
}

// Records the failing line `line`. Returns false if it ends the chunk, under OnError::Stop.
bool recordFailure(std::string_view line, std::string reason, const ListOptions& options,
                   ConvertedChunk& chunk) {
  std::u16string shown;
  AppendUtf16FromUtf8(line, shown, Utf8Input::Whole);
  chunk.events.push_back(
      {LineError{chunk.counts.lines, std::move(shown), std::move(reason)}, chunk.output.size()});
  ++chunk.counts.failed;
  if (options.onError == OnError::Stop) {
    chunk.stopped = true;
    return false;
  }
  switch (options.inPlaceOfFailure) {
    case InPlaceOfFailure::Unchanged:
      chunk.output.append(TrimLine(line)).push_back('\n');
      break;
    case InPlaceOfFailure::EmptyLine:
      chunk.output.push_back('\n');
      break;
    case InPlaceOfFailure::ModeDefault:
    case InPlaceOfFailure::Nothing:
      break;
  }
  return true;
}

// A text filter keeps what it cannot read: under OnError::KeepGoing a line of text with bytes
// that are not UTF-8 stays written as it is, and a message before it, naming the first of them
// by its column (counted from `column`), fails it.
void keepBadBytes(std::string_view line, std::size_t number, std::size_t column,
                  std::size_t outputAt, ConvertedChunk& chunk) {
  const std::size_t at = CheckUtf8(line, Utf8Input::Whole).consumed;
  char byte[8];
  std::snprintf(byte, sizeof byte, "\\x%02X", static_cast<unsigned char>(line[at]));
  std::u16string shown;
  for (std::string_view rest = line;;) {
    rest.remove_prefix(AppendUtf16FromUtf8(rest, shown, Utf8Input::Whole).consumed);
    if (rest.empty()) break;
    shown.push_back(u'\uFFFD');
    rest.remove_prefix(1);
  }
  chunk.events.push_back({LineError{number, std::move(shown),
                                    std::string("invalid UTF-8 ") + byte + ", copied as it stands",
                                    column + CountCharacters(line.substr(0, at))},
                          outputAt});
  ++chunk.counts.failed;
}

}  // namespace

ConvertedChunk ConvertLines(std::string_view text, const ListOptions& options, NameConverter& names,
                            ChunkPlace place, NameRecords* records, std::string output) {
  if (options.lines == LineHolds::Zone) return ConvertZone(text, options, names, records);
  if (options.lines == LineHolds::Field) {
    return ConvertFieldRows(text, options, names, place.firstRowIsHeader, records,
                            std::move(output));
  }
  ConvertedChunk chunk;
  // ACE names are longer than their Unicode form, by a quarter in a typical list.
  chunk.output = OutputBuffer(std::move(output),
                              records ? records->bytesFor(text) : text.size() + text.size() / 4);
  NameOutcome failed;
  PunycodeNames* const plain = dynamic_cast<PunycodeNames*>(&names);
  std::size_t begin = 0;
  while (begin < text.size()) {
    const std::size_t end = begin + FindLineBreak(text.data() + begin, text.size() - begin);
    const std::size_t lineStart = begin;
    const std::string_view line = text.substr(begin, end - begin);
    begin = end + 1;
    if (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n') ++begin;
    ++chunk.counts.lines;
    const bool atEnd = end == text.size();
    try {
      // Text around the names is copied as it stands: the scan that finds them checks it. A
      // byte-order mark opening the line is where files were joined, and output has none.
      if (options.lines == LineHolds::Text) {
        const std::size_t outputBefore = chunk.output.size();
        const std::size_t eventsBefore = chunk.events.size();
        const ListCounts countsBefore = chunk.counts;
        const bool goesOn = lineStart == 0 && place.column > 1;
        const std::size_t from = lineStart + (!goesOn && line.starts_with(BYTE_ORDER_MARK) ? 3 : 0);
        const bool utf8 = ConvertTextLine(text.substr(from, begin - from), chunk.counts.lines,
                                          options, names, records, chunk);
        if (goesOn) {
          for (std::size_t e = eventsBefore; e < chunk.events.size(); ++e) {
            if (auto* error = std::get_if<LineError>(&chunk.events[e].what)) {
              error->column += place.column - 1;
            }
          }
        }
        if (!utf8 && FoundBadBytes(line, lineStart, atEnd, chunk)) {
          if (options.onError == OnError::Stop) {
            chunk.output.resize(outputBefore);
            chunk.events.resize(eventsBefore);
            chunk.counts = countsBefore;
            chunk.stopped = false;
            return chunk;
          }
          chunk.badBytes.reset();
          keepBadBytes(line.substr(from - lineStart), chunk.counts.lines, goesOn ? place.column : 1,
                       outputBefore, chunk);
        }
        if (chunk.stopped) return chunk;
        continue;
      }
      if (convertListLine(line, options, names, plain, records, chunk, failed)) continue;
      // A line that is not UTF-8 ends the chunk before its record.
      if (FoundBadBytes(line, lineStart, atEnd, chunk)) return chunk;
      if (records) {
        const std::string_view name = TrimLine(line);
        records->append(chunk.counts.lines, columnOf(line, name), name, failed, chunk.output);
      }
      // A record says what became of the name; the text around it is the records'.
      ListOptions failing = options;
      if (records) failing.inPlaceOfFailure = InPlaceOfFailure::Nothing;
      if (!recordFailure(line, std::move(failed.reason), failing, chunk)) return chunk;
    } catch (const std::bad_alloc&) {
      chunk.outOfMemory = OutOfMemoryAt{chunk.counts.lines, line.size()};
      return chunk;
    }
  }
  if (place.lastLineGoesOn) --chunk.counts.lines;
  return chunk;
}

ConvertedChunk ConvertLineList(std::span<const std::string_view> lines, const ListOptions& options,
                               NameConverter& names) {
  if (options.lines == LineHolds::Zone || options.lines == LineHolds::Field) {
    // An entry of a master file, or a table's row, may go on over lines: they are read as text.
    std::string text;
    for (const std::string_view line : lines) text.append(line).push_back('\n');
    return ConvertLines(text, options, names);
  }
  ConvertedChunk chunk;
  NameOutcome failed;
  PunycodeNames* const plain = dynamic_cast<PunycodeNames*>(&names);
  for (const std::string_view line : lines) {
    ++chunk.counts.lines;
    try {
      if (options.lines == LineHolds::Text) {
        const std::size_t outputBefore = chunk.output.size();
        const std::size_t eventsBefore = chunk.events.size();
        const ListCounts countsBefore = chunk.counts;
        if (ConvertTextLine(line, chunk.counts.lines, options, names, nullptr, chunk)) {
          if (chunk.stopped) return chunk;
          chunk.output.push_back('\n');
          continue;
        }
        chunk.output.resize(outputBefore);
        chunk.events.resize(eventsBefore);
        chunk.counts = countsBefore;
        chunk.stopped = false;
        if (!recordFailure(line, "not UTF-8", options, chunk)) return chunk;
        continue;
      }
      if (!convertListLine(line, options, names, plain, nullptr, chunk, failed) &&
          !recordFailure(line, std::move(failed.reason), options, chunk)) {
        return chunk;
      }
    } catch (const std::bad_alloc&) {
      chunk.outOfMemory = OutOfMemoryAt{chunk.counts.lines, line.size()};
      return chunk;
    }
  }
  return chunk;
}

std::string OutputBuffer(std::string buffer, std::size_t bytes) {
  buffer.clear();
  // A string grown by reserve() takes twice what it held, if that is more: a buffer too short is
  // let go first. (Assigning an empty string would keep its memory.) A new one gets an eighth
  // more, so the next chunks, a little longer or shorter, fit in it rather than in fresh pages.
  if (buffer.capacity() < bytes) std::string().swap(buffer);
  buffer.reserve(bytes + bytes / 8);
  return buffer;
}

ListFileError OutOfMemoryError(const std::string& fileName, std::size_t line, std::size_t bytes) {
  const std::string where = fileName + ":" + std::to_string(line) + ": ";
  if (bytes < MEGABYTE) return ListFileError(where + "out of memory");
  return ListFileError(where + "the line is too long to hold in memory (" +
                       std::to_string(bytes / MEGABYTE) + " MB read)");
}

ListFileError NotClosedWithinError(const std::string& fileName, std::size_t line,
                                   std::size_t column, std::string_view what, std::size_t bytes) {
  std::string where = fileName + ":" + std::to_string(line);
  if (column != 0) where.append(":").append(std::to_string(column));
  return ListFileError(where.append(": ").append(what).append(" is not closed within ") +
                       std::to_string(bytes / MEGABYTE) + " MB");
}

std::size_t LastLineEnd(std::string_view text, std::size_t from) {
  for (std::size_t j = text.size(); j > from; --j) {
    const char c = text[j - 1];
    if (c == '\n' || (c == '\r' && j < text.size())) return j;
  }
  return 0;
}

}  // namespace idn
