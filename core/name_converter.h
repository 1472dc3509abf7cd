#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/list_options.h"

namespace idn {

// What became of one name. Converted: its converted form was appended to the caller's output.
// Failed: the output is as it was, and `reason` says what is wrong with the name. Flagged: the
// output is as it was; the name reads but could pass for another, and `findings` say how
// ("label 1 mixes Latin and Cyrillic"), in UTF-8, beside the name in both forms; `hidden` holds
// the characters they name that show as nothing or as a gap, for a message to show escaped.
struct NameOutcome {
  enum class Status { Converted, Failed, Flagged };
  Status status = Status::Converted;
  std::string reason;
  std::string unicode, ace;
  std::vector<std::string> findings;
  std::u32string hidden;

  // Default-initialised, not value-initialised: NameOutcome() would zero all of it first, on
  // every name of a list.
  static NameOutcome Converted() {
    NameOutcome converted;
    return converted;
  }
  static NameOutcome Failed(std::string reason) {
    NameOutcome failed;
    failed.status = Status::Failed;
    failed.reason = std::move(reason);
    return failed;
  }
};

// The one question the list core asks of every rule (plain Punycode, the standards profiles, the
// look-alike check): what becomes of this name? `name` is UTF-8, trimmed and not empty, or bytes
// that are not UTF-8, which must fail however they read. A converter may keep scratch buffers,
// so each thread has its own.
class NameConverter {
 public:
  virtual ~NameConverter() = default;
  virtual NameOutcome convert(std::string_view name, std::string& out) = 0;
};

// The converter `options` ask for.
std::unique_ptr<NameConverter> MakeNameConverter(const ListOptions& options);

}  // namespace idn
