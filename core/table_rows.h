#pragma once
// Rows of a CSV or TSV table as they are read: where a row ends, and where its fields stand.
#include <cstddef>
#include <string>
#include <string_view>

#include "core/list_options.h"

namespace idn {

// Reads a table a field at a time, keeping its state between pieces of text. A double quote
// opens a quoted field only where a field starts; inside it, a doubled quote is one, and a lone
// one closes it; a quote anywhere else is a character of its field. TSV has no quotes.
class TableReader {
 public:
  explicit TableReader(const FieldChoice& table)
      : separator(table.table == FieldChoice::Table::Tsv ? '\t' : table.separator),
        quotes(table.table == FieldChoice::Table::Csv) {}

  enum class Stop { Separator, RowEnd, TextEnd };
  // Reads text[at, limit) up to the next separator or line break outside quotes, and sets `at`
  // just past it (past both bytes of a CR LF, if the LF is there).
  Stop next(std::string_view text, std::size_t limit, std::size_t& at);
  // Whether the text read so far ends inside a quoted field.
  bool inQuotedField() const { return inQuote; }

 private:
  char separator;
  bool quotes;
  bool inQuote = false;
  bool fieldStart = true;  // the next byte starts a field
  bool justClosed = false;  // the byte before closed a quoted field
};

// Finds where whole rows end in a table's text as it is read, so the text is cut only between
// rows. Each byte is looked at once, however often the text grows before a row ends.
class TableRowEnds {
 public:
  explicit TableRowEnds(const FieldChoice& table) : separator(table.separator) {}

  // Just past the last row end in `text`, or 0 if none is known yet; with `crEndsRow` false a
  // CR at the end may still get its LF. `text` is the text given last time with bytes added,
  // less what drop() took off its front.
  std::size_t lastEnd(std::string_view text, bool crEndsRow = false);
  void drop(std::size_t bytes);

 private:
  char separator;
  bool inQuote = false;
  bool justClosed = false;  // the byte before closed a quoted field
  std::size_t scanned = 0;
  std::size_t end = 0;
};

// Where a field stands in a row: text[begin, end), quotes included.
struct FieldSpan {
  std::size_t begin = 0, end = 0;
};

// Reads the row at text[at]: sets `field` to field `number` (from 1) if the row has it, and
// returns just past the row's end.
std::size_t ReadRow(std::string_view text, std::size_t at, const FieldChoice& table,
                    std::size_t number, FieldSpan& field, bool& found);

// The field (from 1) of `row` whose opening quote no quote closes before the row's end, or 0;
// sets `quote` to where that field starts. Only the input's last row can be such a row: it holds
// the rest of the input.
std::size_t UnclosedField(std::string_view row, const FieldChoice& table, std::size_t& quote);

// The number of the field of the first row of `text` that reads `name` (unquoted, trimmed of
// spaces and tabs), or 0 if there is none.
std::size_t FieldNamed(std::string_view text, const FieldChoice& table, std::string_view name);

// A field's text without its quotes, doubled quotes made single.
std::string Unquoted(std::string_view field);

}  // namespace idn
