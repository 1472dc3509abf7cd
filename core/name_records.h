#pragma once
// Records: each name with its place, both its forms and what became of it, for an output that
// holds them side by side (TSV, CSV, JSON Lines). The front end says how a record is written; the
// workers write them, so a million records cost no more than a million names on one thread.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "core/list_options.h"
#include "core/name_converter.h"
#include "core/punycode_names.h"

namespace idn {

// One name where it stands. `ascii` and `unicode` are empty when the name's own conversion failed;
// one of them alone is empty when only that form could not be had.
struct NameRecord {
  std::string_view line;  // in the file, from 1, in decimal
  std::size_t column;     // where the name starts in its line, in characters from 1
  std::string_view input, ascii, unicode;
  const NameOutcome& outcome;  // the status, and the reason or findings
};

// How a front end writes a record. Workers call it at once from their threads: it keeps no state.
class RecordFormat {
 public:
  virtual ~RecordFormat() = default;
  virtual void append(const NameRecord& record, std::string& out) const = 0;
  // False for a format that wants only the ACE form that encode gives, which is then the only
  // one looked for.
  virtual bool bothForms() const { return true; }
  // About how many bytes a record takes beyond the forms of its name.
  virtual std::size_t bytesBesideName() const = 0;
};

// What the finders do with each name when records are asked for: the converter's outcome, and
// the form of the name the converter does not give, by the converter of the other direction
// under the same rules. One for each chunk, so for each thread.
class NameRecords {
 public:
  // The chunk starts at column `firstColumn` of line `firstLine` of its file, and holds
  // `lineBreaks` line breaks.
  NameRecords(const RecordFormat& format, const ListOptions& options, std::size_t firstLine,
              std::size_t firstColumn, std::size_t lineBreaks);

  // About how many bytes the records of the names in `text` take, so a chunk's output grows once.
  std::size_t bytesFor(std::string_view text) const;
  // What becomes of `name`; its converted form is kept for append().
  NameOutcome convert(std::string_view name, NameConverter& names);
  // The same by plain Punycode's converter, called directly: false, `failed` set to the outcome,
  // if the name fails.
  bool convert(std::string_view name, PunycodeNames& plain, NameOutcome& failed) {
    converted.clear();
    ownAsciiForm = false;
    return plain.convertInto(name, converted, failed, &ownAsciiForm);
  }
  // Appends the record of the name convert() saw last, which stands at `column` of the chunk's
  // line `line` (from 1).
  void append(std::size_t line, std::size_t column, std::string_view name,
              const NameOutcome& outcome, std::string& out);

 private:
  NameConverter& converter(Direction direction);
  void otherForm(Direction direction, std::string_view name, std::string& out);
  std::string_view decimalLine(std::size_t line);

  const RecordFormat& format;
  const bool bothForms;  // asked once, not at each name
  const ListOptions options;
  const std::size_t firstLine, firstColumn, lineBreaks;
  std::unique_ptr<NameConverter> encoder, decoder;
  std::string converted, ascii, unicode;
  bool ownAsciiForm = false;  // the name convert() saw last is its decoded form's ASCII form
  // The line of the last record in decimal, at the end of lineDigits: the next record is mostly
  // on the next line, and counting on costs less than writing the number anew.
  std::size_t lastLine = 0, lineFrom = DIGITS;
  static constexpr std::size_t DIGITS = 20;
  char lineDigits[DIGITS];
};

}  // namespace idn
