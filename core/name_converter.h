#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "core/list_options.h"

namespace idn {

// Converts one name at a time, in UTF-8: the one question the list core asks, whatever the rules
// of the conversion. An object may keep scratch buffers, so each thread has its own.
class NameConverter {
 public:
  virtual ~NameConverter() = default;

  // Appends the converted form of `name` (trimmed, not empty) to `out` and returns true; or
  // leaves `out` as it was, sets `reason` to what is wrong with the name and returns false.
  // `name` may hold bytes that are not UTF-8: such a name must fail, however it reads.
  virtual bool convert(std::string_view name, std::string& out, std::string& reason) = 0;
};

// The converter `options` ask for.
std::unique_ptr<NameConverter> MakeNameConverter(const ListOptions& options);

}  // namespace idn
