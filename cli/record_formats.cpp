#include "cli/record_formats.h"

#include <charconv>
#include <cstdio>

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
      case '"': to += "\\\""; break;
      case '\\': to += "\\\\"; break;
      case '\n': to += "\\n"; break;
      case '\r': to += "\\r"; break;
      case '\t': to += "\\t"; break;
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

  void append(const NameRecord& record, std::string& out) const override {
    const std::string message = messageOf(record.outcome);
    char numbers[2][24];
    const std::string_view line = decimal(record.line, numbers[0]);
    const std::string_view column = decimal(record.column, numbers[1]);
    const std::string_view status = statusOf(record.outcome, statuses);
    using namespace std::string_view_literals;
    if (format == OutputFormat::Jsonl) {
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
      return;
    }
    const bool tsv = format == OutputFormat::Tsv;
    const char separator = tsv ? '\t' : ',';
    out.append(head).append(line).push_back(separator);
    out.append(column);
    for (const std::string_view field :
         {record.input, record.ascii, record.unicode, status, std::string_view(message)}) {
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

 private:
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
