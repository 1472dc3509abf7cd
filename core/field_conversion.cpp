#include "core/field_conversion.h"

#include <algorithm>
#include <new>
#include <utility>

#include "core/punycode_names.h"
#include "core/table_rows.h"
#include "text/byte_scan.h"
#include "text/utf8.h"

namespace idn {

namespace {

// Where in a row the name at row[at] stands: its line within the row (from 0) and its column.
void placeOf(std::string_view row, std::size_t at, std::size_t& line, std::size_t& column) {
  const std::string_view before = row.substr(0, at);
  line = CountLineBreaks(before.data(), before.size());
  const std::size_t lineStart = before.find_last_of("\r\n");
  column = CountCharacters(lineStart == std::string_view::npos ? before
                                                               : before.substr(lineStart + 1)) +
           1;
}

void appendQuoted(std::string_view text, std::string& out) {
  for (const char c : text) {
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
}

// Whether a quoted field goes on after its closing quote, which RFC 4180 does not allow.
bool goesOnAfterQuote(std::string_view field) {
  for (std::size_t j = 1; j < field.size(); ++j) {
    if (field[j] != '"') continue;
    if (j + 1 < field.size() && field[j + 1] == '"') {
      ++j;
      continue;
    }
    return j + 1 != field.size();
  }
  return false;
}

// What a message quotes of a field that may hold the rest of the input: its first line, at most
// a few hundred characters of it.
std::string_view firstLineOf(std::string_view field) {
  std::size_t size = std::min<std::size_t>(FindLineBreak(field.data(), field.size()), 1024);
  while (size < field.size() && (static_cast<unsigned char>(field[size]) & 0xC0) == 0x80) --size;
  return field.substr(0, size);
}

bool holdsBadBytes(std::string_view bytes) {
  const DecodedBytes checked = CheckUtf8(bytes, Utf8Input::Partial);
  return checked.invalid || checked.consumed != bytes.size();
}

class RowConverter {
 public:
  RowConverter(std::string_view text, const ListOptions& options, NameConverter& names,
               NameRecords* records, ConvertedChunk& chunk)
      : text(text), options(options), names(names), records(records), chunk(chunk) {}

  // Converts field `span` of the row text[begin, end), which starts on the chunk's line
  // `number`. Returns false if it ends the chunk: with `badBytes` set if the field holds bytes
  // that are not UTF-8, which only a name that fails can.
  bool convert(std::size_t begin, std::size_t end, const FieldSpan& span, std::size_t number) {
    const std::string_view row = text.substr(begin, end - begin);
    const std::string_view field = text.substr(span.begin, span.end - span.begin);
    const bool quoted =
        options.field.table == FieldChoice::Table::Csv && field.starts_with('"');
    if (quoted) unquoted = Unquoted(field);
    const std::string_view content = quoted ? std::string_view(unquoted) : field;
    std::string_view name = TrimLine(content);
    if (name.empty()) {
      keep(row);
      return true;
    }
    const std::size_t lead = static_cast<std::size_t>(name.data() - content.data());
    std::size_t at = span.begin - begin + lead + (quoted ? 1 : 0);  // where the name stands
    converted.clear();
    bool ok = false;
    if (quoted && goesOnAfterQuote(field)) {
      name = field;
      at = span.begin - begin;
      outcome = NameOutcome::Failed("the field goes on after its closing quote");
    } else if (FindLineBreak(name.data(), name.size()) != name.size()) {
      // A quoted field may hold a line break, which no name does.
      outcome = NameOutcome::Failed("the name holds a line break");
    } else if (plain && !records) {
      // A name that converts builds no outcome.
      ok = plain->convertInto(name, converted, outcome);
    } else {
      outcome = records ? records->convert(name, names) : names.convert(name, converted);
      ok = outcome.status != NameOutcome::Status::Failed;
    }
    if (!ok && FoundBadBytes(row, begin, end == text.size(), chunk)) return false;
    if (!ok) outcome.reason.insert(0, fieldPrefix());
    if (records) {
      std::size_t line = 0, column = 0;
      placeOf(row, at, line, column);
      records->append(number + line, column, name, outcome, chunk.output);
    }
    if (!ok) return fail(begin, end, &span, quoted, number, name, outcome.reason);
    ++chunk.counts.converted;
    if (records) return true;
    chunk.output.append(text, begin, span.begin - begin);
    if (quoted) {
      chunk.output.push_back('"');
      appendQuoted(content.substr(0, lead), chunk.output);
      appendQuoted(converted, chunk.output);
      appendQuoted(content.substr(lead + name.size()), chunk.output);
      chunk.output.push_back('"');
    } else {
      chunk.output.append(content.substr(0, lead)).append(converted);
      chunk.output.append(content.substr(lead + name.size()));
    }
    chunk.output.append(text, span.end, end - span.end);
    return true;
  }

  // A row that holds no name to convert.
  void keep(std::string_view row) {
    if (!records) chunk.output.append(row);
  }

  // A row whose field opened at text[quote] with a quote that nothing closes: it runs to the end
  // of the input and holds every row after it, whose names would pass unconverted for rows
  // written as they were. It fails, and is never emptied: where its fields end is not known.
  bool failUnclosed(std::size_t begin, std::size_t end, std::size_t quote, std::size_t field,
                    std::size_t number) {
    const std::string_view rest = text.substr(quote, end - quote);
    outcome = NameOutcome::Failed(fieldPrefix() +
                                  (field == options.field.number
                                       ? "its opening quote is never closed"
                                       : "the opening quote of field " + std::to_string(field) +
                                             " is never closed"));
    if (records) {
      std::size_t line = 0, column = 0;
      placeOf(text.substr(begin, end - begin), quote - begin, line, column);
      records->append(number + line, column, rest, outcome, chunk.output);
    }
    return fail(begin, end, nullptr, false, number, firstLineOf(rest), outcome.reason);
  }

 private:
  // A failing field's reason says which field it is, on standard error as in its record.
  std::string fieldPrefix() const { return "field " + std::to_string(options.field.number) + ": "; }

  // An empty line in place of a row would drop its other fields, and split a table's columns:
  // `empty` empties the field `emptied`, inside its quotes, and keeps the rest of the row (all
  // of it, without such a field).
  bool fail(std::size_t begin, std::size_t end, const FieldSpan* emptied, bool quoted,
            std::size_t number, std::string_view name, std::string reason) {
    const std::string_view row = text.substr(begin, end - begin);
    std::u16string shown;
    AppendUtf16FromUtf8(name, shown, Utf8Input::Whole);
    ++chunk.counts.failed;
    const bool stop = options.onError == OnError::Stop;
    if (!stop && !records) {
      switch (options.inPlaceOfFailure) {
        case InPlaceOfFailure::EmptyLine:
          if (emptied) {
            chunk.output.append(text, begin, emptied->begin - begin).append(quoted ? "\"\"" : "");
            chunk.output.append(text, emptied->end, end - emptied->end);
            break;
          }
          [[fallthrough]];
        case InPlaceOfFailure::ModeDefault:
        case InPlaceOfFailure::Unchanged:
          chunk.output.append(row);
          break;
        case InPlaceOfFailure::Nothing:
          break;
      }
    }
    chunk.events.push_back(
        {LineError{number, std::move(shown), std::move(reason)}, chunk.output.size()});
    chunk.stopped = stop;
    return !stop;
  }

  std::string_view text;
  const ListOptions& options;
  NameConverter& names;
  NameRecords* records;
  PunycodeNames* const plain = dynamic_cast<PunycodeNames*>(&names);  // called directly
  ConvertedChunk& chunk;
  std::string unquoted, converted;
  NameOutcome outcome;  // of the row's name, unless plain Punycode converted it
};

}  // namespace

ConvertedChunk ConvertFieldRows(std::string_view text, const ListOptions& options,
                                NameConverter& names, bool firstRowIsHeader, NameRecords* records,
                                std::string output) {
  ConvertedChunk chunk;
  chunk.output = OutputBuffer(std::move(output), text.size() + text.size() / 4);
  RowConverter rows(text, options, names, records, chunk);
  std::size_t begin = 0;
  while (begin < text.size()) {
    FieldSpan span;
    bool found = false;
    const std::size_t end = ReadRow(text, begin, options.field, options.field.number, span, found);
    const std::string_view row = text.substr(begin, end - begin);
    const std::size_t number = chunk.counts.lines + 1;
    const bool atEnd = end == text.size();
    // Rows are cut between chunks only where they end: one that ends in quotes ends the input.
    std::size_t quote = 0;
    const std::size_t unclosed = atEnd ? UnclosedField(row, options.field, quote) : 0;
    const std::size_t lines = CountLineBreaks(row.data(), row.size()) +
                              (atEnd && !row.ends_with('\n') && !row.ends_with('\r'));
    // The message names the line that holds them, which a row's quoted field may break.
    const auto endAtBadBytes = [&] {
      chunk.counts.lines = number + CountLineBreaks(row.data(), chunk.badBytes->at - begin);
      return chunk;
    };
    try {
      // Bytes that are not UTF-8 end the chunk before their row is written. Those of the field
      // to convert are found as its name fails, as the converter reads every character.
      const bool whole = !found || (firstRowIsHeader && begin == 0);
      if ((whole || unclosed || holdsBadBytes(text.substr(begin, span.begin - begin)) ||
           holdsBadBytes(text.substr(span.end, end - span.end))) &&
          FoundBadBytes(row, begin, atEnd, chunk)) {
        return endAtBadBytes();
      }
      chunk.counts.lines += lines;
      if (unclosed) {
        if (!rows.failUnclosed(begin, end, begin + quote, unclosed, number)) return chunk;
      } else if (whole) {
        rows.keep(row);
      } else if (!rows.convert(begin, end, span, number)) {
        return chunk.badBytes ? endAtBadBytes() : chunk;
      }
    } catch (const std::bad_alloc&) {
      chunk.outOfMemory = OutOfMemoryAt{number, row.size()};
      return chunk;
    }
    begin = end;
  }
  return chunk;
}

std::optional<ListFileError> UnendedRowError(const std::string& fileName, std::size_t line,
                                             std::string_view text, const FieldChoice& table,
                                             std::size_t bytes) {
  std::size_t quote = 0;
  const std::size_t field = UnclosedField(text, table, quote);
  if (field == 0) return std::nullopt;
  return NotClosedWithinError(fileName, line, 0,
                              "the opening quote of field " + std::to_string(field), bytes);
}

}  // namespace idn
