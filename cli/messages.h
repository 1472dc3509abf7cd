#pragma once
#include <string>
#include <string_view>

#include "batch/list_conversion.h"

namespace idn::cli {

// Writes `text` on standard error as it is.
void Say(std::string_view text);

// Writes "idnlist: MESSAGE" as a line on standard error.
void SayError(std::string_view message);

// Reports a failing line as "idnlist: FILE:LINE: message in "the line"".
void ReportLine(std::string_view fileName, const LineError& error);

}  // namespace idn::cli
