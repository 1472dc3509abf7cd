#include "core/name_converter.h"

#include <algorithm>

#include "codec/punycode.h"
#include "core/standard_names.h"
#include "text/byte_scan.h"
#include "text/name_text.h"
#include "text/utf8.h"

namespace idn {

namespace {

bool isAscii(std::string_view s) { return FindNonAscii(s.data(), s.size()) == s.size(); }

// An all-ASCII name with no "--", so no ACE label, decodes to itself.
bool decodesToItself(std::string_view name) {
  return name.find("--") == std::string_view::npos && isAscii(name);
}

// Calls `visit(label, ascii)` for every label of `name`, empty ones included, in order. The
// codec's name functions look at every byte; a vector scan finds where a label may end.
template <typename Visit>
void forEachLabel(std::string_view name, Visit visit) {
  std::size_t begin = 0;
  bool ascii = true;
  for (std::size_t j = 0;;) {
    const LabelEnd end = FindLabelEnd(name.data() + j, name.size() - j);
    j += end.at;
    ascii = ascii && !end.nonAscii;
    if (j == name.size()) return visit(name.substr(begin), ascii);
    const std::size_t separator = FullStopAt(name, j);
    if (separator == 0) {  // a character led by E3 or EF
      ascii = false;
      ++j;
      continue;
    }
    visit(name.substr(begin, j - begin), ascii);
    j += separator;
    begin = j;
    ascii = true;
  }
}

// Plain Punycode, label by label as the codec's name functions do it. A name that needs no codec,
// most of a real list, goes from input bytes to output bytes after one vector scan.
class PunycodeNames final : public NameConverter {
 public:
  explicit PunycodeNames(Direction direction) : direction(direction) {}

  NameOutcome convert(std::string_view name, std::string& out) override {
    const bool encode = direction == Direction::Encode;
    if (encode ? isAscii(name) : decodesToItself(name)) {
      out.append(name);
      return NameOutcome::Converted();
    }
    const std::size_t start = out.size();
    bool utf8 = true;
    try {
      bool first = true;
      forEachLabel(name, [&](std::string_view label, bool ascii) {
        if (!first) out.push_back('.');
        first = false;
        if (encode && !ascii) {
          out.append(ACE_PREFIX);
          Punycode::Encode(label, out);
        } else if (!encode && IsAceLabel(label)) {
          Punycode::Decode(label.substr(ACE_PREFIX.size()), out);
        } else {
          // The codec checks what it reads as characters, not what it copies.
          utf8 = utf8 && (ascii || !CheckUtf8(label, Utf8Input::Whole).invalid);
          out.append(label);
        }
      });
    } catch (const PunycodeError& error) {
      out.resize(start);
      return NameOutcome::Failed(error.what());
    }
    if (utf8) return NameOutcome::Converted();
    out.resize(start);
    return NameOutcome::Failed("not UTF-8");
  }

 private:
  Direction direction;
};

}  // namespace

std::unique_ptr<NameConverter> MakeNameConverter(const ListOptions& options) {
  if (options.work == Work::CheckLookalikes) return MakeLookalikeNames(options.rules);
  if (options.rules == NameRules::Uts46) return MakeStandardNames(options.direction);
  return std::make_unique<PunycodeNames>(options.direction);
}

}  // namespace idn
