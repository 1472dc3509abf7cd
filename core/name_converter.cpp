#include "core/name_converter.h"

#include "codec/punycode.h"
#include "core/standard_names.h"
#include "text/byte_scan.h"
#include "text/utf8.h"

namespace idn {

namespace {

bool isAscii(std::string_view s) { return FindNonAscii(s.data(), s.size()) == s.size(); }

// Plain Punycode, by the codec's name functions. A name that needs no codec, most of a real list,
// goes from input bytes to output bytes after one vector scan.
class PunycodeNames final : public NameConverter {
 public:
  explicit PunycodeNames(Direction direction) : direction(direction) {}

  NameOutcome convert(std::string_view name, std::string& out) override {
    const bool encode = direction == Direction::Encode;
    const bool ascii = isAscii(name);
    // An all-ASCII name with no "--", so no ACE label, decodes to itself.
    if (ascii && (encode || name.find("--") == std::string_view::npos)) {
      out.append(name);
      return NameOutcome::Converted();
    }
    // The codec checks what it reads as characters; a label it copies when decoding may still
    // hold bytes that are not UTF-8 (ASCII is).
    if (!encode && !ascii && CheckUtf8(name, Utf8Input::Whole).invalid) {
      return NameOutcome::Failed("not UTF-8");
    }
    try {
      if (encode) {
        Punycode::EncodingDomain(name, out);
      } else {
        Punycode::DecodingDomain(name, out);
      }
    } catch (const PunycodeError& error) {
      return NameOutcome::Failed(error.what());
    }
    return NameOutcome::Converted();
  }

 private:
  Direction direction;
};

}  // namespace

std::unique_ptr<NameConverter> MakeNameConverter(const ListOptions& options) {
  if (options.work == Work::CheckLookalikes) {
    return MakeLookalikeNames(options.rules, options.watch);
  }
  if (options.direction == Direction::Decode && options.display == Display::Safe) {
    return MakeSafeDisplayNames(options.rules);
  }
  if (options.rules.standard()) return MakeStandardNames(options.direction, options.rules);
  return std::make_unique<PunycodeNames>(options.direction);
}

}  // namespace idn
