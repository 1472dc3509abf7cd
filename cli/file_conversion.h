#pragma once
#include <cstddef>
#include <memory>
#include <string>

#include "cli/record_formats.h"
#include "core/line_outcome.h"
#include "core/list_options.h"
#include "core/worker_pool.h"
#include "platform/input_file.h"
#include "platform/output.h"

namespace idn::cli {

// Where the messages on standard error stand to the lines on standard output.
enum class Messages {
  BetweenLines,  // one file, pipe or terminal shows both: each message where its line stands
  Apart,         // standard error is a file of its own: no order between the two to keep
};

// `encode`, `decode` and `check` on the list read from `input`: writes the names it converts,
// or finds clean, to standard output in UTF-8, in order. On standard error, where it stands among
// them, a failing line's message "FILE:LINE: reason in "the line"", and for a name that could
// pass for another a warning for each finding, "FILE:LINE: аррӏе.com (xn--80ak6aa92e.com): label
// 1 is all Cyrillic ...". Flagged names never stop the list; a failing line does, unless
// options.onError says to keep going. Throws ListFileError when the file cannot be read, holds
// invalid bytes (the whole lines before them are converted first) or a line too long to hold,
// and OutputError. Any `format` but text writes a record for each name in place of its
// converted form, the failing and flagged ones included; standard error is as for text. With
// Messages::Apart the lines go a chunk at a time, each after the chunk's messages.
ListCounts ConvertFile(InputFile& input, const ListOptions& options, OutputFormat format,
                       WorkerPool& pool, Messages messages);

}  // namespace idn::cli

namespace idn::cli {

struct NameParts;

// `unique` over the files of a run: writes each name once, at its first occurrence and as it was
// written there, in input order; two names are the same when their ACE forms are the same after
// ASCII case folding (under --uts46 the ACE form is the standards one, so case and width differ
// in nothing). Failing names are reported as ConvertFile reports them and write nothing.
class UniqueNames {
 public:
  explicit UniqueNames(const WorkerPool& pool);
  ~UniqueNames();
  // Throws what ConvertFile throws; std::runtime_error when the names seen outgrew memory.
  ListCounts convertFile(InputFile& input, const ListOptions& options, WorkerPool& pool,
                         Messages messages);
  // "3 names dropped as written before, 2 of them only in another form or case"
  std::string summary() const;

 private:
  std::unique_ptr<NameParts> names;
};

}  // namespace idn::cli
