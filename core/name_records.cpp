#include "core/name_records.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "text/byte_scan.h"
#include "text/name_text.h"

namespace idn {

namespace {

constexpr std::size_t LONGEST_LABEL = 63;

// Whether `decoded` holds none of the wide full stops. Most names hold no byte that leads one.
bool noWideStop(std::string_view decoded) {
  const auto leads = [](auto bytes) {
    return scan::equal(bytes, '\xE3') | scan::equal(bytes, '\xEF');
  };
  if (decoded.size() <= 64 && scan::bits(decoded.data(), decoded.size(), leads) == 0) return true;
  for (std::size_t j = 0;; ++j) {
    j += scan::find(decoded.data() + j, decoded.size() - j, leads);
    if (j >= decoded.size()) return true;
    if (FullStopAt(decoded, j) > 1) return false;
  }
}

// What encodesBackTo() says, for any name, label by label.
bool encodesBackToByLabels(std::string_view name, std::string_view decoded) {
  bool aceLabels = false;
  // One pass over each label finds its end and whether it is ASCII: a stop other than '.' is
  // not ASCII either.
  for (std::size_t begin = 0; begin <= name.size();) {
    const LabelEnd labelEnd = FindLabelEnd(name.data() + begin, name.size() - begin);
    const std::size_t end = begin + labelEnd.at;
    if (labelEnd.nonAscii || (end < name.size() && name[end] != '.')) return false;
    const std::string_view label = name.substr(begin, end - begin);
    begin = end + 1;
    if (!IsAceLabel(label)) continue;
    if (label.size() > LONGEST_LABEL || label.back() == '-') return false;
    if (FindUpperAscii(label.data(), label.size()) != label.size()) return false;
    aceLabels = true;
  }
  return !aceLabels || noWideStop(decoded);  // without ACE labels, decoded as it stands
}

// Whether plain Punycode encodes `decoded`, which it decoded from `name`, back to `name` byte for
// byte, so that the name is its own ASCII form and need not be encoded again. So it is when the
// name is ASCII and each ACE label is written as the encoder writes it: in lower case, with
// something after its last '-' (or the decoded label would be ASCII, which the encoder leaves
// alone), and short enough that no number in it is near the codec's limits. The digits of a
// number and the order of the insertions leave the decoder no other choice. A wide full stop
// among the decoded characters would part the label in two.
// Most names are lower-case ASCII and at most 64 bytes: one scan of the name finds its full
// stops, or a capital or a byte above ASCII, for which the labels are looked at one by one.
bool encodesBackTo(std::string_view name, std::string_view decoded) {
  if (name.size() > 64) return encodesBackToByLabels(name, decoded);
  std::uint64_t stops = scan::bits(name.data(), name.size(), [](auto bytes) {
    return scan::equal(bytes, '.') | scan::high(bytes) |
           (scan::below(bytes, 'Z' + 1) & ~scan::below(bytes, 'A'));
  });
  bool aceLabels = false;
  for (std::size_t begin = 0;; stops &= stops - 1) {
    const std::size_t end = stops != 0 ? std::countr_zero(stops) : name.size();
    if (end < name.size() && name[end] != '.') return encodesBackToByLabels(name, decoded);
    const std::size_t size = end - begin;
    if (size > ACE_PREFIX.size() && std::memcmp(name.data() + begin, "xn--", 4) == 0) {
      if (size > LONGEST_LABEL || name[end - 1] == '-') return false;
      aceLabels = true;
    }
    if (end == name.size()) break;
    begin = end + 1;
  }
  return !aceLabels || noWideStop(decoded);
}

}  // namespace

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
  return names.convert(name, converted);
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
      if (!options.rules.standard() && encodesBackTo(name, converted)) {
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
