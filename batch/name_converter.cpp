#include "batch/name_converter.h"

#include "batch/byte_scan.h"
#include "batch/standard_names.h"
#include "codec/punycode.h"

namespace idn {

namespace {

constexpr std::string_view ACE_PREFIX = "xn--";

bool startsWithAcePrefix(std::string_view label) {
  if (label.size() <= ACE_PREFIX.size()) return false;
  for (std::size_t j = 0; j < ACE_PREFIX.size(); ++j) {
    char c = label[j];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
    if (c != ACE_PREFIX[j]) return false;
  }
  return true;
}

bool isAscii(std::string_view name) {
  return FindNonAscii(name.data(), name.size()) == name.size();
}

// An all-ASCII name with no ACE label decodes to itself.
bool decodesToItself(std::string_view name) {
  if (!isAscii(name)) return false;
  for (std::size_t begin = 0;;) {
    const std::size_t dot = name.find('.', begin);
    if (startsWithAcePrefix(name.substr(begin, dot - begin))) return false;
    if (dot == std::string_view::npos) return true;
    begin = dot + 1;
  }
}

// Plain Punycode. A name that needs no codec, the ASCII names of most lists, goes from input
// bytes to output bytes after one vector scan.
class PunycodeNames final : public NameConverter {
 public:
  explicit PunycodeNames(Direction direction) : direction(direction) {}

  bool convert(std::string_view name, std::string& out, std::string& reason) override {
    try {
      if (direction == Direction::Encode) {
        if (isAscii(name)) {
          out.append(name);
        } else {
          Punycode::EncodingDomain(name, out);
        }
      } else {
        if (decodesToItself(name)) {
          out.append(name);
        } else {
          Punycode::DecodingDomain(name, out);
        }
      }
    } catch (const PunycodeError& error) {
      reason = error.what();
      return false;
    }
    return true;
  }

 private:
  Direction direction;
};

}  // namespace

std::unique_ptr<NameConverter> MakeNameConverter(const ListOptions& options) {
  if (options.rules == NameRules::Uts46) return MakeStandardNames(options.direction);
  return std::make_unique<PunycodeNames>(options.direction);
}

}  // namespace idn
