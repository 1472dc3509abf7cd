#pragma once
#include <cstdint>

namespace idn {

// Which rules a name is converted by: the codec's plain per-label Punycode, which takes any name
// as it is written, or one of the standard processings.
//   Lookup        UTS #46 as browsers resolve names: mapping, then the hyphen, bidi, joiner and
//                 STD3 rules, and the DNS lengths when encoding.
//   Registration  what a registry accepts (RFC 5891): no mapping, nothing IDNA 2008 leaves out
//                 (the table's NV8 and XV8 entries), the CONTEXTJ and CONTEXTO rules, bidi,
//                 hyphens, lengths.
//   Transitional  Lookup with the old processing: ß -> ss, ς -> σ, the joiners dropped.
//   Whatwg        the URL standard's host: Lookup without the hyphen, STD3 and length rules, no
//                 forbidden host code point, and a host ending in a number is an IPv4 address.
enum class Profile : std::uint8_t { Plain, Lookup, Registration, Transitional, Whatwg };

// A rule of a profile that a switch turns off.
enum class Rule : std::uint8_t {
  Std3 = 1,
  CheckHyphens = 2,
  Bidi = 4,
  Joiners = 8,
  DnsLength = 16,
};

struct NameRules {
  Profile profile = Profile::Plain;
  std::uint8_t off = 0;       // Rule bits of the profile switched off
  bool transitional = false;  // the old processing on top of the profile

  static const NameRules Plain;
  static const NameRules Uts46;  // Lookup, the rules --uts46 names

  constexpr bool standard() const { return profile != Profile::Plain; }
  constexpr bool has(Rule rule) const { return (off & static_cast<std::uint8_t>(rule)) == 0; }
  constexpr NameRules without(Rule rule) const {
    NameRules less = *this;
    less.off |= static_cast<std::uint8_t>(rule);
    return less;
  }
  constexpr bool operator==(const NameRules&) const = default;
};

inline constexpr NameRules NameRules::Plain{};
inline constexpr NameRules NameRules::Uts46{Profile::Lookup};

}  // namespace idn
