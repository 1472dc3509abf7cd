#include "cli/messages.h"

#include <charconv>
#include <cstdio>
#include <iterator>

#include "files/system_encoding.h"
#include "platform/output.h"
#include "text/quoting.h"

namespace idn::cli {

namespace {

constexpr std::size_t SHOWN_LINE_UNITS = 80;
// Longer than any path the system opens: a file name is shown whole unless it could be no file's.
constexpr std::size_t SHOWN_ARGUMENT_UNITS = 4096;
// What starts every message of the program.
constexpr std::string_view PREFIX = "idnlist: ";

void appendNumber(std::size_t number, std::string& out) {
  char digits[24];
  const auto end = std::to_chars(std::begin(digits), std::end(digits), number).ptr;
  out.append(digits, end);
}

// "idnlist: FILE:LINE[:COLUMN]: message in "the line"" and a line break, in UTF-8.
void appendReport(std::string_view fileName, const LineError& error, std::string& out) {
  out.append(PREFIX).append(fileName).push_back(':');
  appendNumber(error.number, out);
  if (error.column != 0) {
    out.push_back(':');
    appendNumber(error.column, out);
  }
  out.append(": ").append(error.message).append(" in \"");
  AppendQuotedForMessage(error.text, SHOWN_LINE_UNITS, out);
  out.append("\"\n");
}

}  // namespace

void Say(std::string_view text) { WriteStandardError(MessageInSystemEncoding(text)); }

std::string ErrorText(std::string_view message) {
  return MessageInSystemEncoding(std::string(PREFIX).append(message).append("\n"));
}

void SayError(std::string_view message) { WriteStandardError(ErrorText(message)); }

void AppendLineReport(std::string_view fileName, const LineError& error, std::string& out) {
  // Where the system's text is UTF-8 the report is made in place: a list with many failing
  // names has the writer's thread make one for each.
  if (!SystemTextIsUtf8()) {
    std::string report;
    appendReport(fileName, error, report);
    out += MessageInSystemEncoding(report);
    return;
  }
  appendReport(fileName, error, out);
}

void ReportLine(std::string_view fileName, const LineError& error) {
  std::string report;
  AppendLineReport(fileName, error, report);
  WriteStandardError(report);
}

std::string QuoteArgument(std::string_view argument) {
  std::string shown;
  while (!argument.empty()) {
    std::u16string text;
    argument.remove_prefix(AppendUtf16FromSystemText(argument, text));
    shown += QuoteForMessage(text, SHOWN_ARGUMENT_UNITS);
    if (argument.empty()) break;
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned char>(argument[0]));
    shown += escape;
    argument.remove_prefix(1);
  }
  return shown;
}

}  // namespace idn::cli
