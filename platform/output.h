#pragma once
#include <stdexcept>
#include <string>
#include <string_view>

namespace idn {

// Standard output refused bytes; what() is the system's reason. A reader that went away is
// such a refusal too: most often SIGPIPE ends the process first, but where a parent ignores the
// signal the list was not all written, and the status must say so.
class OutputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Writes all of UTF-8 `bytes` to standard output, or to standard error, whose failures nobody
// could be told of. A Windows console gets them as UTF-16, so it shows every character whatever
// its code page; a pipe or file gets the bytes. Throws OutputError.
void WriteStandardOutput(std::string_view bytes);
void WriteStandardError(std::string_view bytes);

}  // namespace idn
