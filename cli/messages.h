#pragma once
#include <string>
#include <string_view>

#include "core/line_outcome.h"

namespace idn::cli {

// Writes UTF-8 `text` on standard error in the locale's encoding; characters it lacks are
// escaped.
void Say(std::string_view text);

// Writes "idnlist: MESSAGE" as a line on standard error.
void SayError(std::string_view message);
// The bytes SayError writes, for a caller that gathers many messages into one write.
std::string ErrorText(std::string_view message);

// Reports a failing line as "idnlist: FILE:LINE: message in "the line"", or a failing name in
// text as "idnlist: FILE:LINE:COLUMN: message in "the name"".
void ReportLine(std::string_view fileName, const LineError& error);
// Appends the bytes ReportLine writes to `out`.
void AppendLineReport(std::string_view fileName, const LineError& error, std::string& out);

// An argument (a file name, say), in the system's encoding, as UTF-8 for a message: escaped as a
// quoted line is, and a byte that is no character there written \xHH.
std::string QuoteArgument(std::string_view argument);

}  // namespace idn::cli
