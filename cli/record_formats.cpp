#include "cli/record_formats.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "text/byte_scan.h"
#include "text/quoting.h"
#include "text/utf8.h"

namespace idn::cli {

namespace {

// Longer than any finding: a record holds the message whole.
constexpr std::size_t MESSAGE_UNITS = std::size_t{1} << 20;

std::string_view statusOf(const NameOutcome& outcome, RecordStatuses statuses) {
  switch (outcome.status) {
    case NameOutcome::Status::Converted:
      return statuses == RecordStatuses::Check ? "clean" : "ok";
    case NameOutcome::Status::Flagged:
      return "flagged";
    case NameOutcome::Status::Failed:
      break;
  }
  return "failed";
}

// The reason, or the findings as the warnings on standard error give them, joined by "; ".
std::string messageOf(const NameOutcome& outcome) {
  if (outcome.findings.empty()) return outcome.reason;
  std::string message;
  for (const std::string& finding : outcome.findings) {
    if (!message.empty()) message += "; ";
    std::u16string wide;
    AppendUtf16FromUtf8(finding, wide, Utf8Input::Whole);
    message += QuoteForMessage(wide, MESSAGE_UNITS, outcome.hidden);
  }
  return message;
}

// Appends `field`: the runs of bytes that `marks` (a mask for scan::find) leaves unmarked whole,
// each marked byte as `escape` writes it.
template <typename Marks, typename Escape>
void appendEscaped(std::string_view field, std::string& out, Marks marks, Escape escape) {
  for (;;) {
    const std::size_t j = scan::find(field.data(), field.size(), marks);
    out.append(field.substr(0, j));
    if (j == field.size()) return;
    escape(field[j], out);
    field.remove_prefix(j + 1);
  }
}

const auto TSV_ESCAPES = [](auto bytes) { return scan::equalAny(bytes, '\\', '\t', '\n', '\r'); };
const auto JSON_ESCAPES = [](auto bytes) {
  return scan::equalAny(bytes, '"', '\\') | scan::below(bytes, 0x20);
};

// What a CSV field is quoted for.
const auto CSV_QUOTED = [](auto bytes) { return scan::equalAny(bytes, ',', '"', '\n', '\r'); };

// Writes a record at `to`, which has room for it: a cursor kept in a register, as the bytes it
// writes may not alias it.
class RecordWriter {
 public:
  explicit RecordWriter(char* to) : to(to) {}

  char* end() const { return to; }
  // False if a field put() was given holds a byte that its marks mark.
  bool plain() const { return !escapes; }

  // At most DIGITS bytes.
  void put(std::size_t number) {
    if (number < 10) {  // most columns
      *to++ = static_cast<char>('0' + number);
    } else {
      to = std::to_chars(to, to + DIGITS, number).ptr;
    }
  }
  void put(char c) { *to++ = c; }
  template <typename Marks>
  [[gnu::always_inline]] void put(std::string_view field, Marks marks) {
    escapes |= scan::copy(to, field.data(), field.size(), marks);
    to += field.size();
  }
  [[gnu::always_inline]] void put(std::string_view piece) { put(piece, scan::NOTHING); }
  // The same for a field that may be `scanned`, a field put before, which needs no second scan.
  template <typename Marks>
  [[gnu::always_inline]] void put(std::string_view field, Marks marks, std::string_view scanned) {
    if (field.data() == scanned.data() && field.size() == scanned.size()) {
      put(field);
    } else {
      put(field, marks);
    }
  }
  template <std::size_t N>
  void put(const char (&literal)[N]) {
    std::memcpy(to, literal, N - 1);
    to += N - 1;
  }
  static constexpr std::size_t DIGITS = 20;
  // A copy may write a little past its end.
  static constexpr std::size_t SLACK = 16;

 private:
  char* to;
  bool escapes = false;
};

// Grows `out` by room for a record of at most `most` bytes, and returns where the record goes.
char* grow(std::string& out, std::size_t most) {
  const std::size_t at = out.size();
  out.resize(at + most + RecordWriter::SLACK);
  return out.data() + at;
}

// Keeps the record written at `start` if it needed no escaping, and says whether it did: a record
// that needs escaping is taken back, to be written again the slow way.
bool keep(std::string& out, const char* start, const RecordWriter& to) {
  out.resize(static_cast<std::size_t>((to.plain() ? to.end() : start) - out.data()));
  return to.plain();
}

void appendTsv(std::string_view field, std::string& out) {
  appendEscaped(field, out, TSV_ESCAPES, [](char c, std::string& to) {
    to.push_back('\\');
    to.push_back(c == '\t' ? 't' : c == '\n' ? 'n' : c == '\r' ? 'r' : c);
  });
}

void appendJson(std::string_view field, std::string& out) {
  out.push_back('"');
  appendEscaped(field, out, JSON_ESCAPES, [](char c, std::string& to) {
    switch (c) {
      case '"':
        to += "\\\"";
        break;
      case '\\':
        to += "\\\\";
        break;
      case '\n':
        to += "\\n";
        break;
      case '\r':
        to += "\\r";
        break;
      case '\t':
        to += "\\t";
        break;
      default: {
        char escape[8];
        std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(c));
        to += escape;
      }
    }
  });
  out.push_back('"');
}

template <std::size_t N>
std::string_view decimal(std::size_t number, char (&digits)[N]) {
  return std::string_view(digits, std::to_chars(digits, digits + N, number).ptr);
}

class Records final : public RecordFormat {
 public:
  // The file's field opens every record: it is written once, escaped, and copied. So is the end
  // of a record without a message, which only its status tells from another.
  Records(OutputFormat format, std::string_view fileName, RecordStatuses statuses)
      : format(format), statuses(statuses) {
    const NameOutcome::Status all[] = {NameOutcome::Status::Converted, NameOutcome::Status::Flagged,
                                       NameOutcome::Status::Failed};
    for (const NameOutcome::Status status : all) {
      NameOutcome outcome;
      outcome.status = status;
      std::string& tail = tails[static_cast<std::size_t>(status)];
      tail = format == OutputFormat::Jsonl ? "\",\"status\":\""
             : format == OutputFormat::Tsv ? "\t"
                                           : ",";
      tail += statusOf(outcome, statuses);
      tail += format == OutputFormat::Jsonl ? "\",\"message\":null}\n"
              : format == OutputFormat::Tsv ? "\t\n"
                                            : ",\r\n";  // RFC 4180 ends a record with CR LF
    }
    if (format == OutputFormat::Jsonl) {
      head = "{\"file\":";
      appendJson(fileName, head);
      head += ",\"line\":";
    } else if (format == OutputFormat::Tsv) {
      appendTsv(fileName, head);
      head += '\t';
    } else {
      AppendCsvField(fileName, head);
      head += ',';
    }
  }

  // The file's name, the field names, the numbers and the status.
  std::size_t bytesBesideName() const override { return head.size() + 100; }

  void append(const NameRecord& record, std::string& out) const override {
    if (record.outcome.findings.empty() && record.outcome.reason.empty()) {
      const std::string_view tail = tails[static_cast<std::size_t>(record.outcome.status)];
      // Room for the fields, the column and the rest.
      const std::size_t most = head.size() + record.line.size() + RecordWriter::DIGITS +
                               record.input.size() + record.ascii.size() + record.unicode.size() +
                               tail.size() + 64;
      switch (format) {
        case OutputFormat::Jsonl:
          if (appendPlainJsonRecord(record, tail, most, out)) return;
          break;
        case OutputFormat::Tsv:
          if (appendPlainTableRecord(record, tail, most, '\t', TSV_ESCAPES, out)) return;
          break;
        case OutputFormat::Csv:
          if (appendPlainTableRecord(record, tail, most, ',', CSV_QUOTED, out)) return;
          break;
        case OutputFormat::Text:
          break;
      }
    }
    const std::string message = messageOf(record.outcome);
    const std::string_view status = statusOf(record.outcome, statuses);
    char digits[24];
    const std::string_view column = decimal(record.column, digits);
    if (format == OutputFormat::Jsonl) {
      appendJsonRecord(record, column, status, message, out);
      return;
    }
    appendTableRecord(record, column, status, message, out);
  }

 private:
  // The records without a message whose fields need no escaping or quotes, most of them, are
  // written by these, which return false for any other. A form that is the input is the bytes
  // just scanned.
  bool appendPlainJsonRecord(const NameRecord& record, std::string_view tail, std::size_t most,
                             std::string& out) const {
    char* const start = grow(out, most);
    RecordWriter to(start);
    to.put(head);
    to.put(record.line);
    to.put(",\"column\":");
    to.put(record.column);
    to.put(",\"input\":\"");
    to.put(record.input, JSON_ESCAPES);
    to.put("\",\"ascii\":\"");
    to.put(record.ascii, JSON_ESCAPES, record.input);
    to.put("\",\"unicode\":\"");
    to.put(record.unicode, JSON_ESCAPES, record.input);
    to.put(tail);
    return keep(out, start, to);
  }

  template <typename Marks>
  bool appendPlainTableRecord(const NameRecord& record, std::string_view tail, std::size_t most,
                              char separator, Marks marks, std::string& out) const {
    char* const start = grow(out, most);
    RecordWriter to(start);
    to.put(head);
    to.put(record.line);
    to.put(separator);
    to.put(record.column);
    to.put(separator);
    to.put(record.input, marks);
    to.put(separator);
    to.put(record.ascii, marks, record.input);
    to.put(separator);
    to.put(record.unicode, marks, record.input);
    to.put(tail);
    return keep(out, start, to);
  }

  void appendJsonRecord(const NameRecord& record, std::string_view column, std::string_view status,
                        std::string_view message, std::string& out) const {
    using namespace std::string_view_literals;
    out.append(head).append(record.line).append(",\"column\":"sv).append(column);
    out += ",\"input\":"sv;
    appendJson(record.input, out);
    out += ",\"ascii\":"sv;
    appendJson(record.ascii, out);
    out += ",\"unicode\":"sv;
    appendJson(record.unicode, out);
    out.append(",\"status\":\""sv).append(status).append("\",\"message\":"sv);
    if (message.empty()) {
      out += "null"sv;
    } else {
      appendJson(message, out);
    }
    out += "}\n"sv;
  }

  void appendTableRecord(const NameRecord& record, std::string_view column, std::string_view status,
                         std::string_view message, std::string& out) const {
    const bool tsv = format == OutputFormat::Tsv;
    const char separator = tsv ? '\t' : ',';
    out.append(head).append(record.line).push_back(separator);
    out.append(column);
    for (const std::string_view field :
         {record.input, record.ascii, record.unicode, status, message}) {
      out.push_back(separator);
      if (tsv) {
        appendTsv(field, out);
      } else {
        AppendCsvField(field, out);
      }
    }
    out += tsv ? "\n" : "\r\n";
  }

  const OutputFormat format;
  const RecordStatuses statuses;
  std::string head;
  std::string tails[3];  // by NameOutcome::Status
};

}  // namespace

std::string_view RecordHeader(OutputFormat format) {
  switch (format) {
    case OutputFormat::Tsv:
      return "file\tline\tcolumn\tinput\tascii\tunicode\tstatus\tmessage\n";
    case OutputFormat::Csv:
      return "file,line,column,input,ascii,unicode,status,message\r\n";
    case OutputFormat::Text:
    case OutputFormat::Jsonl:
      break;
  }
  return {};
}

std::shared_ptr<const RecordFormat> MakeRecordFormat(OutputFormat format, std::string fileName,
                                                     RecordStatuses statuses) {
  return std::make_shared<Records>(format, std::move(fileName), statuses);
}

}  // namespace idn::cli
