#pragma once
#include <string>
#include <string_view>

#include "core/list_conversion.h"
#include "core/list_options.h"
#include "core/worker_pool.h"
#include "platform/input_file.h"

namespace idn {

// Where a converted list goes, in the order of its lines.
class ListSink {
 public:
  virtual ~ListSink() = default;
  // Converted names in UTF-8, each ending in "\n".
  virtual void write(std::string_view bytes) = 0;
  // A failing line, after the names of the lines before it and before those after it.
  virtual void report(const LineError& error) = 0;
  // Something left as it was, which fails nothing, in the same place.
  virtual void warn(const LineError& warning) = 0;
};

// Reads the list from `input` to its end, in the encoding its byte-order mark or the system names,
// converts it in whole-line chunks on `pool` and the calling thread, and hands `sink` the names
// and failing lines in order. Whatever has been read in whole lines is converted and handed on
// as soon as no more input is waiting, so a pipe fed slowly gets its answers at once.
//
// Returns false if a line failed. Throws ListFileError when the file cannot be read, holds
// invalid bytes (the whole lines before them are converted first) or holds a line too long for
// the memory there is; what the sink throws passes through.
bool ConvertStream(InputFile& input, const ListOptions& options, WorkerPool& pool,
                   ListSink& sink);

}  // namespace idn
