#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "batch/list_conversion.h"
#include "batch/list_options.h"
#include "batch/worker_pool.h"

namespace idn::cli {

// Standard output refused the result; `error` is the errno.
struct WriteFailure {
  int error;
};

// Writes all of `bytes` to standard output. Throws WriteFailure.
void WriteOutput(std::string_view bytes);

using LineReport = std::function<void(const LineError&)>;

// Converts the list read from `fd` and writes the names to standard output in UTF-8, in order,
// calling `report` for each failing line where it stands among them. Returns false if a line
// failed. Throws ListFileError when the file cannot be read, holds invalid bytes (the whole
// lines before them are converted first) or a line too long to hold, and WriteFailure.
bool ConvertFile(int fd, const std::string& fileName, const ListOptions& options, WorkerPool& pool,
                 const LineReport& report);

}  // namespace idn::cli
