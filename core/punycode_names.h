#pragma once
// Plain Punycode's converter, in a header so that the list core's loop over lines can call it
// directly and have a converted name's outcome cost nothing.
#include <string>
#include <string_view>

#include "codec/punycode.h"
#include "core/name_converter.h"
#include "text/byte_scan.h"
#include "text/utf8.h"

namespace idn {

// Plain Punycode, by the codec's name functions. A name that needs no codec, most of a real list,
// goes from input bytes to output bytes after one vector scan.
class PunycodeNames final : public NameConverter {
 public:
  explicit PunycodeNames(Direction direction) : direction(direction) {}

  NameOutcome convert(std::string_view name, std::string& out) override {
    NameOutcome outcome;
    convertInto(name, out, outcome);
    return outcome;
  }

  // The same, for a loop over a list's names that keeps one outcome for the ones that fail:
  // returns false, `failed` set to the outcome, if `name` fails; true, `failed` untouched, if it
  // converted. A name that decodes sets `ownAsciiForm`, if given, to whether it is its own ASCII
  // form (see Punycode::DecodingOwnAsciiForm).
  [[gnu::always_inline]] bool convertInto(std::string_view name, std::string& out,
                                          NameOutcome& failed, bool* ownAsciiForm = nullptr) {
    try {
      // The codec's own vector scan copies an all-ASCII name as it stands.
      if (direction == Direction::Encode) {
        Punycode::EncodingDomain(name, out);
        return true;
      }
      const bool ascii = FindNonAscii(name.data(), name.size()) == name.size();
      // An all-ASCII name with no "--", so no ACE label, decodes to itself.
      if (ascii && name.find("--") == std::string_view::npos) {
        out.append(name);
        if (ownAsciiForm) *ownAsciiForm = true;
        return true;
      }
      // The codec checks what it reads as characters; a label it copies when decoding may still
      // hold bytes that are not UTF-8 (ASCII is).
      if (!ascii && CheckUtf8(name, Utf8Input::Whole).invalid) {
        failed = NameOutcome::Failed("not UTF-8");
        return false;
      }
      if (ownAsciiForm) {
        *ownAsciiForm = Punycode::DecodingOwnAsciiForm(name, out);
      } else {
        Punycode::DecodingDomain(name, out);
      }
    } catch (const PunycodeError& error) {
      failed = NameOutcome::Failed(error.what());
      return false;
    }
    return true;
  }

 private:
  Direction direction;
};

}  // namespace idn
