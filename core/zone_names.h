#pragma once
// The name fields of a master file: their escapes, their labels, and which of their parts a
// converter is given.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/list_options.h"
#include "core/name_converter.h"
#include "core/zone_scanner.h"

namespace idn {

// Appends name field `written`, as a master file holds it, to `out` in the direction `options`
// ask. \DDD and \X escapes are undone first, so the UTF-8 bytes a server prints as escapes are
// read as the characters they are. Left as written: "@", a mailbox's first label, a leading "*",
// every "_service" label wherever it stands, a label holding an escaped dot, space, quote or other
// byte a label cannot hold bare, and every label of a name that holds nothing to convert. A root
// dot stays. Returns false, with `out` as it was and the reason, if the name cannot be converted.
bool ConvertZoneName(std::string_view written, ZoneNameKind kind, const ListOptions& options,
                     NameConverter& names, std::string& out, std::string& reason);

// A name field as it comes apart, left to right, as ConvertZoneName() takes it: each run that
// stays as written, and each host part to convert, with its escapes undone. Together the parts
// are the field as written.
class ZoneNameParts {
 public:
  struct Part {
    std::string_view asWritten;  // where the part stands in the field
    const std::string* bytes;    // a host part's bytes, escapes undone; null for a run that stays
  };

  // Takes name field `written` apart. Returns false, with the reason, if an escape stands for no
  // byte (\256 and over): the field then has no parts.
  bool start(std::string_view written, ZoneNameKind kind, Direction direction, std::string& reason);
  // Sets `part` to the next part and returns true, or returns false when there is none. The part's
  // bytes last until the next call.
  bool next(Part& part);

 private:
  // One label as written, and the bytes its escapes stand for.
  struct Label {
    std::string_view written;
    std::string bytes;
    bool keeps = false;  // left as written
  };
  bool splitLabels(std::string& reason);

  enum class Step { Whole, AsWritten, Labels, RootDot, Done };

  std::string_view written;
  std::string_view body;     // without the root dot
  std::string_view rootDot;  // the root dot, or nothing
  Direction direction = Direction::Encode;
  Step step = Step::Done;
  std::vector<Label> labels;
  std::size_t label = 0;  // the next label under Step::Labels
  bool dotGiven = false;  // the dot before labels[label] is given
  std::string part;       // the host part given last
};

}  // namespace idn
