// Converting a line of text: the names the finder finds there go through the converter, and
// every byte around them is copied as it stands.
#include "core/names_in_text.h"

#include "text/byte_scan.h"
#include "text/utf8.h"

namespace idn {

namespace {

// Counts characters up to a byte position, moving forward only.
class ColumnCounter {
 public:
  explicit ColumnCounter(std::string_view line) : line(line) {}

  std::size_t columnAt(std::size_t position) {
    for (; at < position; ++at) {
      if ((static_cast<unsigned char>(line[at]) & 0xC0) != 0x80) ++column;
    }
    return column;
  }

 private:
  std::string_view line;
  std::size_t at = 0;
  std::size_t column = 1;
};

LineError asLineError(NameError& error, std::size_t number) {
  std::u16string name;
  AppendUtf16FromUtf8(error.name, name, Utf8Input::Whole);
  return LineError{number, std::move(name), std::move(error.message), error.column};
}

}  // namespace

std::size_t LastCutBetweenNames(std::string_view text, std::size_t from) {
  for (std::size_t j = text.size(); j > from; --j) {
    const char c = text[j - 1];
    if (static_cast<unsigned char>(c) <= ' ' && c != '\r' && c != '\n') return j;
  }
  return 0;
}

LineConversion ConvertNamesInLine(std::string_view line, Direction direction, NameConverter& names,
                                  std::string& out, std::vector<NameError>& errors) {
  // Most lines of a real list hold nothing to convert: encode needs a byte outside ASCII, decode
  // an "xn--".
  if (direction == Direction::Encode && FindNonAscii(line.data(), line.size()) == line.size()) {
    out.append(line);
    return {};
  }
  if (direction == Direction::Decode && line.find("--") == std::string_view::npos) {
    out.append(line);
    return {.utf8 = !CheckUtf8(line, Utf8Input::Whole).invalid};
  }
  LineConversion conversion;
  std::size_t copied = 0;
  ColumnCounter columns(line);
  NameFinder finder(line, direction);
  NameSpan span{};
  while (finder.next(span)) {
    out.append(line.substr(copied, span.begin - copied));
    const std::string_view name = line.substr(span.begin, span.size);
    NameOutcome outcome = names.convert(name, out);
    if (outcome.status == NameOutcome::Status::Converted) {
      ++conversion.names;
    } else {
      out.append(name);
      errors.push_back(
          NameError{columns.columnAt(span.begin), std::string(name), std::move(outcome.reason)});
      conversion.converted = false;
    }
    copied = span.begin + span.size;
  }
  out.append(line.substr(copied));
  conversion.utf8 = finder.allUtf8();
  return conversion;
}

namespace {

// A line of text in records: a record for each name in it, and none for the text around them.
bool recordTextLine(std::string_view line, std::size_t number, const ListOptions& options,
                    NameConverter& names, NameRecords& records, ConvertedChunk& chunk) {
  if (options.direction == Direction::Encode &&
      FindNonAscii(line.data(), line.size()) == line.size()) {
    return true;
  }
  ColumnCounter columns(line);
  NameFinder finder(line, options.direction);
  NameSpan span{};
  while (finder.next(span)) {
    if (chunk.stopped) continue;  // the rest of the line is still looked at for bad bytes
    const std::string_view name = line.substr(span.begin, span.size);
    const std::size_t column = columns.columnAt(span.begin);
    NameOutcome outcome = records.convert(name, names);
    records.append(number, column, name, outcome, chunk.output);
    if (outcome.status != NameOutcome::Status::Failed) {
      ++chunk.counts.converted;
      continue;
    }
    ++chunk.counts.failed;
    NameError error{column, std::string(name), std::move(outcome.reason)};
    chunk.events.push_back({asLineError(error, number), chunk.output.size()});
    chunk.stopped = options.onError == OnError::Stop;
  }
  return finder.allUtf8();
}

}  // namespace

bool ConvertTextLine(std::string_view line, std::size_t number, const ListOptions& options,
                     NameConverter& names, NameRecords* records, ConvertedChunk& chunk) {
  if (records) return recordTextLine(line, number, options, names, *records, chunk);
  const std::size_t start = chunk.output.size();
  std::vector<NameError> errors;
  const LineConversion conversion =
      ConvertNamesInLine(line, options.direction, names, chunk.output, errors);
  chunk.counts.converted += conversion.names;
  if (conversion.converted) return conversion.utf8;
  if (options.onError == OnError::Stop) {
    chunk.output.resize(start);
    chunk.counts.converted -= conversion.names;
    errors.resize(1);
    chunk.stopped = true;
  } else if (options.inPlaceOfFailure == InPlaceOfFailure::EmptyLine ||
             options.inPlaceOfFailure == InPlaceOfFailure::Nothing) {
    chunk.output.resize(start);
    if (options.inPlaceOfFailure == InPlaceOfFailure::EmptyLine) {
      // The line's own break, CR LF staying CR LF.
      const std::size_t text = line.find_last_not_of("\r\n");
      chunk.output.append(line.substr(text == std::string_view::npos ? 0 : text + 1));
    }
  }
  chunk.counts.failed += errors.size();
  for (NameError& error : errors) chunk.events.push_back({asLineError(error, number), start});
  return conversion.utf8;
}

}  // namespace idn
