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

const auto TSV_ESCAPES = [](auto bytes) {
  return scan::equal(bytes, '\\') | scan::equal(bytes, '\t') | scan::equal(bytes, '\n') |
         scan::equal(bytes, '\r');
};
const auto JSON_ESCAPES = [](auto bytes) {
  return scan::equal(bytes, '"') | scan::equal(bytes, '\\') | scan::below(bytes, 0x20);
};

// What a CSV field is quoted for.
const auto CSV_QUOTED = [](auto bytes) {
  return scan::equal(bytes, ',') | scan::equal(bytes, '"') | scan::equal(bytes, '\n') |
         scan::equal(bytes, '\r');
};

// Whether no field holds a byte that `marks` marks: most records, written then by plain copies.
template <typename Marks>
bool allPlain(const std::string_view (&fields)[4], Marks marks) {
  for (const std::string_view& field : fields) {
    // One form of a name is often the input itself.
    if (&field != fields && field.data() == fields[0].data() && field.size() == fields[0].size()) {
      continue;
    }
    if (scan::find(field.data(), field.size(), marks) != field.size()) return false;
  }
  return true;
}

// Copies n bytes by a few loads and stores the compiler inlines, reading no byte outside the
// source: a record is a dozen pieces, most shorter than a word, where a call costs more than the
// copy.
[[gnu::always_inline]] inline void copyShort(char* to, const char* from, std::size_t n) {
  const auto pair = [&](auto word) {
    constexpr std::size_t W = sizeof word;
    decltype(word) last;
    std::memcpy(&word, from, W);
    std::memcpy(&last, from + n - W, W);
    std::memcpy(to, &word, W);
    std::memcpy(to + n - W, &last, W);
  };
  if (n >= 16 && n <= 32) {
    struct Half {
      std::uint64_t a, b;
    };
    pair(Half{});
  } else if (n >= 8 && n < 16) {
    pair(std::uint64_t{});
  } else if (n >= 4 && n < 8) {
    pair(std::uint32_t{});
  } else if (n > 32) {
    std::memcpy(to, from, n);
  } else if (n > 0) {
    to[0] = from[0];
    to[n / 2] = from[n / 2];
    to[n - 1] = from[n - 1];
  }
}

// Writes one record at the end of `out`, which it grows once by at most `most` bytes.
class RecordWriter {
 public:
  RecordWriter(std::string& out, std::size_t most) : out(out) {
    const std::size_t at = out.size();
    out.resize(at + most);
    to = out.data() + at;
  }
  RecordWriter(const RecordWriter&) = delete;
  RecordWriter& operator=(const RecordWriter&) = delete;
  ~RecordWriter() { out.resize(static_cast<std::size_t>(to - out.data())); }

  // At most DIGITS bytes.
  void put(std::size_t number) {
    if (number < 10) {  // most columns
      *to++ = static_cast<char>('0' + number);
    } else {
      to = std::to_chars(to, to + DIGITS, number).ptr;
    }
  }
  void put(char c) { *to++ = c; }
  [[gnu::always_inline]] void put(std::string_view piece) {
    copyShort(to, piece.data(), piece.size());
    to += piece.size();
  }
  template <std::size_t N>
  void put(const char (&literal)[N]) {
    std::memcpy(to, literal, N - 1);
    to += N - 1;
  }
  static constexpr std::size_t DIGITS = 20;

 private:
  std::string& out;
  char* to;
};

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
  // The file's field opens every record: it is written once, escaped, and copied.
  Records(OutputFormat format, std::string_view fileName, RecordStatuses statuses)
      : format(format), statuses(statuses) {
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
    std::string findings;
    const std::string_view message = record.outcome.findings.empty()
                                         ? std::string_view(record.outcome.reason)
                                         : std::string_view(findings = messageOf(record.outcome));
    const std::string_view status = statusOf(record.outcome, statuses);
    const std::string_view fields[] = {record.input, record.ascii, record.unicode, message};
    // Room for the fields, two numbers and the rest.
    std::size_t most = head.size() + status.size() + 2 * RecordWriter::DIGITS + 96;
    for (const std::string_view field : fields) most += field.size();
    switch (format) {
      case OutputFormat::Jsonl:
        if (allPlain(fields, JSON_ESCAPES)) {
          RecordWriter to(out, most);
          to.put(head);
          to.put(record.line);
          to.put(",\"column\":");
          to.put(record.column);
          to.put(",\"input\":\"");
          to.put(record.input);
          to.put("\",\"ascii\":\"");
          to.put(record.ascii);
          to.put("\",\"unicode\":\"");
          to.put(record.unicode);
          to.put("\",\"status\":\"");
          to.put(status);
          if (message.empty()) {
            to.put("\",\"message\":null}\n");
          } else {
            to.put("\",\"message\":\"");
            to.put(message);
            to.put("\"}\n");
          }
          return;
        }
        break;
      case OutputFormat::Tsv:
      case OutputFormat::Csv:
        if (format == OutputFormat::Tsv ? allPlain(fields, TSV_ESCAPES)
                                        : allPlain(fields, CSV_QUOTED)) {
          const char separator = format == OutputFormat::Tsv ? '\t' : ',';
          RecordWriter to(out, most);
          to.put(head);
          to.put(record.line);
          to.put(separator);
          to.put(record.column);
          to.put(separator);
          to.put(record.input);
          to.put(separator);
          to.put(record.ascii);
          to.put(separator);
          to.put(record.unicode);
          to.put(separator);
          to.put(status);
          to.put(separator);
          to.put(message);
          if (format == OutputFormat::Tsv) {
            to.put('\n');
          } else {
            to.put("\r\n");
          }
          return;
        }
        break;
      case OutputFormat::Text:
        break;
    }
    char numbers[2][24];
    const std::string_view line = decimal(record.line, numbers[0]);
    const std::string_view column = decimal(record.column, numbers[1]);
    if (format == OutputFormat::Jsonl) {
      appendJsonRecord(record, line, column, status, message, out);
      return;
    }
    appendTableRecord(record, line, column, status, message, out);
  }

 private:
  void appendJsonRecord(const NameRecord& record, std::string_view line, std::string_view column,
                        std::string_view status, std::string_view message, std::string& out) const {
    using namespace std::string_view_literals;
    out.append(head).append(line).append(",\"column\":"sv).append(column);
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

  void appendTableRecord(const NameRecord& record, std::string_view line, std::string_view column,
                         std::string_view status, std::string_view message,
                         std::string& out) const {
    const bool tsv = format == OutputFormat::Tsv;
    const char separator = tsv ? '\t' : ',';
    out.append(head).append(line).push_back(separator);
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
    // RFC 4180 ends a record with CR LF; every reader of CSV takes it.
    out += tsv ? "\n" : "\r\n";
  }

  const OutputFormat format;
  const RecordStatuses statuses;
  std::string head;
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
