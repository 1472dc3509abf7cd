#include "cli/messages.h"

#include <cstdio>

#include "files/system_encoding.h"
#include "platform/output.h"
#include "text/quoting.h"

namespace idn::cli {

namespace {

constexpr std::size_t SHOWN_LINE_UNITS = 80;
// Longer than any path the system opens: a file name is shown whole unless it could be no file's.
constexpr std::size_t SHOWN_ARGUMENT_UNITS = 4096;

}  // namespace

void Say(std::string_view text) { WriteStandardError(MessageInSystemEncoding(text)); }

std::string ErrorText(std::string_view message) {
  return MessageInSystemEncoding("idnlist: " + std::string(message) + "\n");
}

void SayError(std::string_view message) { WriteStandardError(ErrorText(message)); }

std::string LineReport(std::string_view fileName, const LineError& error) {
  std::string where = std::string(fileName) + ":" + std::to_string(error.number);
  if (error.column != 0) where.append(":").append(std::to_string(error.column));
  return ErrorText(where + ": " + error.message + " in \"" +
                   QuoteForMessage(error.text, SHOWN_LINE_UNITS) + "\"");
}

void ReportLine(std::string_view fileName, const LineError& error) {
  WriteStandardError(LineReport(fileName, error));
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
