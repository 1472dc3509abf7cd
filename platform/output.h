#pragma once
#include <stdexcept>
#include <string>
#include <string_view>

namespace idn {

// Standard output refused bytes; what() is the system's reason.
class OutputError : public std::runtime_error {
 public:
  OutputError(const std::string& reason, bool readerGone)
      : std::runtime_error(reason), gone(readerGone) {}
  // A pipe whose reader has gone (idnlist ... | head): it wants no more, and no complaint.
  bool readerGone() const { return gone; }

 private:
  bool gone;
};

// Writes all of UTF-8 `bytes` to standard output, or to standard error, whose failures nobody
// could be told of. A Windows console gets them as UTF-16, so it shows every character whatever
// its code page; a pipe or file gets the bytes. Throws OutputError.
void WriteStandardOutput(std::string_view bytes);
void WriteStandardError(std::string_view bytes);

}  // namespace idn
