#pragma once
#include <functional>
#include <string_view>
#include <string>

#include "batch/list_conversion.h"
#include "batch/platform.h"

using LineReport = std::function<void(const idn::LineError&)>;

// Converts the list read from `input` and writes the names to standard output in UTF-8, in order,
// calling `report` for each failing line after the names before it are written. Returns false
// if a line failed. Throws idn::ListFileError when the file cannot be read or holds invalid
// bytes (the whole lines before them are converted first), and idn::OutputError.
bool ConvertFile(idn::InputFile& input, idn::Direction direction, bool keepGoing,
                 const LineReport& report);
