#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "core/list_conversion.h"
#include "core/list_options.h"
#include "core/worker_pool.h"
#include "platform/input_file.h"
#include "platform/output.h"

namespace idn::cli {

using LineReport = std::function<void(const LineError&)>;

// Converts the list read from `input` and writes the names to standard output in UTF-8, in order,
// calling `report` for each failing line where it stands among them, and for each warning
// (its message starting "warning: "). Returns false if a line
// failed. Throws ListFileError when the file cannot be read, holds invalid bytes (the whole
// lines before them are converted first) or a line too long to hold, and OutputError.
bool ConvertFile(InputFile& input, const ListOptions& options, WorkerPool& pool,
                 const LineReport& report);

}  // namespace idn::cli
