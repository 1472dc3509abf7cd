#pragma once
#include <stdexcept>

namespace idn {

// A list file that cannot be read or written, or whose bytes its encoding does not allow;
// what() names the file, and the byte offset where the bytes are at fault.
class ListFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace idn
