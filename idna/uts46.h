#pragma once
#include <stdexcept>
#include <string>
#include <string_view>

#include "idna/name_rules.h"

namespace idn {

// A name the standard rules refuse; what() names every rule it breaks, label by label:
// "label 1 starts with a hyphen; label 2 holds the disallowed character U+005F".
class Uts46Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The processing browsers and registries apply to names (IDNA 2008 as UTS #46 maps it, through
// ICU), by a standard profile's rules (idna/name_rules.h). Lookup, the default: case mapping and
// normalisation, then the hyphen, bidi, joiner and STD3 ASCII rules; encoding also checks the
// DNS lengths; ß, ς and the joiners stay as written. Keeps no state of its own; safe from any
// thread.
//
// Like the codec's appending forms, these write onto the end of `out` and leave it as it was on
// an error.
class Uts46 {
 public:
  // A name ICU would leave as it is written skips ICU: plain lower-case letters, digits and
  // hyphens, and characters ICU keeps as they stand (idna/settled_names.cpp), the hyphen and
  // length rules kept. ToASCII encodes with the codec, which is much faster than ICU's encoder;
  // a long name of many labels goes to ICU in pieces, which ICU takes in time in proportion to
  // their length.
  //
  // u"Bücher.DE" -> u"xn--bcher-kva.de". Throws Uts46Error. `rules` is a standard profile's.
  static void ToAscii(std::u16string_view name, std::u16string& out,
                      const NameRules& rules = NameRules::Uts46);
  // u"xn--bcher-kva.DE" -> u"bücher.de". Throws Uts46Error.
  static void ToUnicode(std::u16string_view name, std::u16string& out,
                        const NameRules& rules = NameRules::Uts46);

  // The same on UTF-8, as the list core holds names; a name that is not UTF-8 fails as
  // "not UTF-8".
  static void ToAscii(std::string_view name, std::string& out,
                      const NameRules& rules = NameRules::Uts46);
  static void ToUnicode(std::string_view name, std::string& out,
                        const NameRules& rules = NameRules::Uts46);

  // The UTF-8 forms without an exception, for a list in which many names may fail: the reasons,
  // as Uts46Error's what() would say them, or empty for a name converted.
  static std::string ReasonsToAscii(std::string_view name, std::string& out,
                                    const NameRules& rules);
  static std::string ReasonsToUnicode(std::string_view name, std::string& out,
                                      const NameRules& rules);
};

}  // namespace idn
