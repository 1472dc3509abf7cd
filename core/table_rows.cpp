#include "core/table_rows.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "text/byte_scan.h"

namespace idn {

namespace {

bool isBreak(char c) { return c == '\n' || c == '\r'; }

std::string_view trimmed(std::string_view field) {
  while (!field.empty() && (field.front() == ' ' || field.front() == '\t')) field.remove_prefix(1);
  while (!field.empty() && (field.back() == ' ' || field.back() == '\t')) field.remove_suffix(1);
  return field;
}

// Where a field that the reader read up to `at` ends: before what stopped it.
std::size_t fieldEnd(std::string_view text, std::size_t begin, std::size_t at,
                     TableReader::Stop stop) {
  if (stop == TableReader::Stop::Separator) return at - 1;
  if (stop == TableReader::Stop::TextEnd) return at;
  --at;
  if (text[at] == '\n' && at > begin && text[at - 1] == '\r') --at;
  return at;
}

// Walks text[i, limit) of a CSV table for the row ends outside quotes, from the state in
// `inQuote` and `justClosed`, skipping separators: a quote opens a field where the byte before it
// is a separator or a break, or the text's start, which is a row's (TableReader decides the same,
// field by field). Calls found(end), just past each row end, and stops where it returns false.
// Returns where it stopped. Rows hold stops a few bytes apart: the bits of a window of them are
// walked, rather than a scan started at each.
template <typename Found>
std::size_t walkRows(std::string_view text, std::size_t i, std::size_t limit, char separator,
                     bool& inQuote, bool& justClosed, Found found) {
  while (i < limit) {
    const std::size_t n = std::min<std::size_t>(64, limit - i);
    const char* const window = text.data() + i;
    const std::uint64_t quotes =
        scan::bits(window, n, [](auto bytes) { return scan::equal(bytes, '"'); });
    const std::uint64_t breaks = scan::bits(
        window, n, [](auto bytes) { return scan::equal(bytes, '\n') | scan::equal(bytes, '\r'); });
    for (std::size_t k = 0; k < n;) {
      if (justClosed) {
        justClosed = false;
        // A doubled quote goes on inside the field.
        if (window[k] == '"') {
          inQuote = true;
          ++k;
          continue;
        }
      }
      const std::uint64_t stops = (inQuote ? quotes : quotes | breaks) >> k;
      if (stops == 0) break;
      k += static_cast<std::size_t>(std::countr_zero(stops));
      const char c = window[k++];
      if (inQuote) {
        inQuote = false;
        justClosed = true;
      } else if (c == '"') {
        const std::size_t quote = i + k - 1;
        const char before = quote > 0 ? text[quote - 1] : '\n';
        inQuote = before == separator || isBreak(before);
      } else if (!found(i + k)) {
        return i + k;
      }
    }
    i += n;
  }
  return limit;
}

// Just past the end of the row in which text[at] starts a field (past both bytes of a CR LF, if
// the LF is there), or the text's end.
std::size_t rowEndFrom(std::string_view text, std::size_t at, const FieldChoice& table) {
  std::size_t end = text.size();
  if (table.table == FieldChoice::Table::Tsv) {
    const std::size_t lineBreak = at + FindLineBreak(text.data() + at, text.size() - at);
    if (lineBreak < text.size()) end = lineBreak + 1;
  } else {
    bool inQuote = false, justClosed = false;
    end = walkRows(text, at, text.size(), table.separator, inQuote, justClosed,
                   [](std::size_t) { return false; });
  }
  if (end < text.size() && text[end - 1] == '\r' && text[end] == '\n') ++end;
  return end;
}

}  // namespace

TableReader::Stop TableReader::next(std::string_view text, std::size_t limit, std::size_t& at) {
  const char sep = separator;
  while (at < limit) {
    const char* const rest = text.data() + at;
    if (inQuote) {
      at += scan::find(rest, limit - at, [](auto bytes) { return scan::equal(bytes, '"'); });
      if (at == limit) break;
      ++at;
      inQuote = false;
      justClosed = true;
      continue;
    }
    const char c = *rest;
    if (quotes && c == '"' && (fieldStart || justClosed)) {
      // A field's opening quote, or the second of a doubled one inside it.
      ++at;
      inQuote = true;
      fieldStart = justClosed = false;
      continue;
    }
    if (!fieldStart && !justClosed && c != sep && !isBreak(c)) {
      // Inside a field without quotes: nothing but a separator or a break can matter.
      at += scan::find(rest, limit - at, [sep](auto bytes) {
        return scan::equal(bytes, sep) | scan::equal(bytes, '\n') | scan::equal(bytes, '\r');
      });
      continue;
    }
    ++at;
    justClosed = false;
    fieldStart = true;
    if (c == sep) return Stop::Separator;
    if (isBreak(c)) {
      if (c == '\r' && at < text.size() && text[at] == '\n') ++at;
      return Stop::RowEnd;
    }
    fieldStart = false;
  }
  return Stop::TextEnd;
}

std::size_t TableRowEnds::lastEnd(std::string_view text, bool crEndsRow) {
  std::size_t limit = text.size();
  if (!crEndsRow && limit > scanned && text[limit - 1] == '\r') --limit;
  // The reader runs this over every byte before any worker sees them.
  scanned = walkRows(text, scanned, limit, separator, inQuote, justClosed, [this](std::size_t at) {
    end = at;
    return true;
  });
  return end;
}

void TableRowEnds::drop(std::size_t bytes) {
  scanned -= bytes;
  end -= bytes;
}

std::size_t ReadRow(std::string_view text, std::size_t at, const FieldChoice& table,
                    std::size_t number, FieldSpan& field, bool& found) {
  TableReader reader(table);
  found = false;
  for (std::size_t j = 1;; ++j) {
    const std::size_t begin = at;
    const TableReader::Stop stop = reader.next(text, text.size(), at);
    if (j == number) {
      field = FieldSpan{begin, fieldEnd(text, begin, at, stop)};
      found = true;
      // Past the field, only where the row ends matters.
      return stop == TableReader::Stop::Separator ? rowEndFrom(text, at, table) : at;
    }
    if (stop != TableReader::Stop::Separator) return at;
  }
}

std::size_t UnclosedField(std::string_view row, const FieldChoice& table, std::size_t& quote) {
  if (table.table != FieldChoice::Table::Csv) return 0;
  TableReader reader(table);
  std::size_t at = 0;
  for (std::size_t j = 1;; ++j) {
    quote = at;
    const TableReader::Stop stop = reader.next(row, row.size(), at);
    if (stop == TableReader::Stop::TextEnd) return reader.inQuotedField() ? j : 0;
    if (stop == TableReader::Stop::RowEnd) return 0;
  }
}

std::size_t FieldNamed(std::string_view text, const FieldChoice& table, std::string_view name) {
  TableReader reader(table);
  std::size_t at = 0;
  for (std::size_t j = 1;; ++j) {
    const std::size_t begin = at;
    const TableReader::Stop stop = reader.next(text, text.size(), at);
    const std::string_view field =
        trimmed(text.substr(begin, fieldEnd(text, begin, at, stop) - begin));
    const std::string unquoted =
        table.table == FieldChoice::Table::Csv && field.starts_with('"') ? Unquoted(field)
                                                                         : std::string(field);
    if (trimmed(unquoted) == name) return j;
    if (stop != TableReader::Stop::Separator) return 0;
  }
}

std::string Unquoted(std::string_view field) {
  std::string text;
  for (std::size_t j = 1; j < field.size(); ++j) {
    if (field[j] == '"') {
      if (j + 1 < field.size() && field[j + 1] == '"') {
        text.push_back('"');
        ++j;
        continue;
      }
      break;
    }
    text.push_back(field[j]);
  }
  return text;
}

}  // namespace idn
