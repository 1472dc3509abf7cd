#include "core/name_records.h"

namespace idn {

NameRecords::NameRecords(const RecordFormat& format, const ListOptions& options,
                         std::size_t firstLine, std::size_t firstColumn, std::size_t lineBreaks)
    : format(format),
      bothForms(format.bothForms()),
      options(options),
      firstLine(firstLine),
      firstColumn(firstColumn),
      lineBreaks(lineBreaks) {}

std::size_t NameRecords::bytesFor(std::string_view text) const {
  // Three forms of a name, ACE longer by a quarter or so; and room for one more record, as a
  // record takes more than it needs while it is written: a buffer that grows at the last record
  // takes twice the memory.
  return text.size() * 4 + (lineBreaks + 2) * format.bytesBesideName() + 256;
}

NameOutcome NameRecords::convert(std::string_view name, NameConverter& names) {
  converted.clear();
  ownAsciiForm = false;
  // Plain Punycode says whether a name it decodes is its own ASCII form.
  if (auto* plain = dynamic_cast<PunycodeNames*>(&names)) {
    NameOutcome outcome;
    plain->convertInto(name, converted, outcome, &ownAsciiForm);
    return outcome;
  }
  NameOutcome outcome = names.convert(name, converted);
  // Shown safely under plain rules, each label is decoded or kept as it stands.
  ownAsciiForm = outcome.status == NameOutcome::Status::Converted &&
                 options.work == Work::Convert && options.direction == Direction::Decode &&
                 !options.rules.standard() && Punycode::IsOwnAsciiForm(name, converted);
  return outcome;
}

inline std::string_view NameRecords::decimalLine(std::size_t line) {
  if (line == lastLine + 1) {
    std::size_t j = DIGITS;
    while (j > lineFrom && lineDigits[j - 1] == '9') lineDigits[--j] = '0';
    if (j > lineFrom) {
      ++lineDigits[j - 1];
    } else {
      lineDigits[--lineFrom] = '1';
    }
  } else if (line != lastLine) {
    lineFrom = DIGITS;
    for (std::size_t rest = line; rest != 0; rest /= 10) {
      lineDigits[--lineFrom] = static_cast<char>('0' + rest % 10);
    }
  }
  lastLine = line;
  return std::string_view(lineDigits + lineFrom, DIGITS - lineFrom);
}

void NameRecords::append(std::size_t line, std::size_t column, std::string_view name,
                         const NameOutcome& outcome, std::string& out) {
  // Views of the forms where they already stand; only a form that must be worked out is copied.
  std::string_view asciiForm, unicodeForm;
  ascii.clear();
  unicode.clear();
  if (outcome.status == NameOutcome::Status::Flagged) {
    asciiForm = outcome.ace;
    unicodeForm = outcome.unicode;
  } else if (outcome.status == NameOutcome::Status::Converted && !bothForms) {
    asciiForm = converted;  // unique encodes
  } else if (outcome.status == NameOutcome::Status::Converted) {
    if (options.work == Work::CheckLookalikes) {
      // A clean name passes as it stands, in whichever form it came.
      otherForm(Direction::Encode, name, ascii);
      otherForm(Direction::Decode, name, unicode);
      asciiForm = ascii;
      unicodeForm = unicode;
    } else if (options.direction == Direction::Encode) {
      asciiForm = converted;
      // Plain Punycode decodes what it encoded back to every code point, so a name that held
      // no ACE label is its own Unicode form.
      if (!options.rules.standard() && name.find("--") == std::string_view::npos) {
        unicodeForm = name;
      } else {
        otherForm(Direction::Decode, converted, unicode);
        unicodeForm = unicode;
      }
    } else {
      unicodeForm = converted;
      if (ownAsciiForm) {
        asciiForm = name;
      } else {
        otherForm(Direction::Encode, converted, ascii);
        asciiForm = ascii;
      }
    }
  }
  // A long line of text comes in pieces: the first line of a piece may go on from the last.
  if (line == 1) column += firstColumn - 1;
  format.append(
      NameRecord{decimalLine(firstLine + line - 1), column, name, asciiForm, unicodeForm, outcome},
      out);
}

NameConverter& NameRecords::converter(Direction direction) {
  std::unique_ptr<NameConverter>& names = direction == Direction::Encode ? encoder : decoder;
  if (!names) {
    ListOptions other = options;
    other.direction = direction;
    other.work = Work::Convert;
    names = MakeNameConverter(other);
  }
  return *names;
}

// Leaves `out` empty if the name has no such form.
void NameRecords::otherForm(Direction direction, std::string_view name, std::string& out) {
  if (name.empty()) return;
  converter(direction).convert(name, out);
}

}  // namespace idn
