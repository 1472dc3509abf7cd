#pragma once
#include "cli/record_formats.h"
#include "core/line_outcome.h"
#include "core/list_options.h"
#include "core/worker_pool.h"
#include "platform/input_file.h"
#include "platform/output.h"

namespace idn::cli {

// `encode`, `decode` and `check` on the list read from `input`: writes the names it converts,
// or finds clean, to standard output in UTF-8, in order. On standard error, where it stands among
// them, a failing line's message "FILE:LINE: reason in "the line"", and for a name that could
// pass for another a warning for each finding, "FILE:LINE: аррӏе.com (xn--80ak6aa92e.com): label
// 1 is all Cyrillic ...". Flagged names never stop the list; a failing line does, unless
// options.onError says to keep going. Throws ListFileError when the file cannot be read, holds
// invalid bytes (the whole lines before them are converted first) or a line too long to hold,
// and OutputError. Any `format` but text writes a record for each name in place of its
// converted form, the failing and flagged ones included; standard error is as for text.
ListCounts ConvertFile(InputFile& input, const ListOptions& options, OutputFormat format,
                       WorkerPool& pool);

}  // namespace idn::cli
