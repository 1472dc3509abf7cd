// The profiles as ICU's option bits, and what registration and the URL standard ask of a name
// beyond ICU's processing, which has no option for them.
#include <unicode/uidna.h>
#include <unicode/utypes.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <stdexcept>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "idna/code_points.h"
#include "idna/uts46_reasons.h"

namespace idn::uts46 {

namespace {

#include "idna/idna2008_excluded.inc"

// ICU checks hyphens and, in ToASCII, the DNS lengths without being asked: rules switched off
// drop these bits from what it reports.
constexpr uint32_t HYPHEN_ERRORS =
    UIDNA_ERROR_LEADING_HYPHEN | UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;
constexpr uint32_t LENGTH_ERRORS = UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG |
                                   UIDNA_ERROR_DOMAIN_NAME_TOO_LONG;

// Every option bit a profile may set lies below this.
constexpr uint32_t OPTION_SETS = 128;

// ICU's IDNA service for `options`, opened the first time they are asked for and kept.
const UIDNA* service(uint32_t options) {
  static std::array<std::atomic<const UIDNA*>, OPTION_SETS> opened{};
  std::atomic<const UIDNA*>& slot = opened[options];
  const UIDNA* existing = slot.load(std::memory_order_acquire);
  if (existing) return existing;
  UErrorCode status = U_ZERO_ERROR;
  UIDNA* made = uidna_openUTS46(options, &status);
  if (U_FAILURE(status)) {
    throw std::runtime_error(std::string("ICU has no IDNA service: ") + u_errorName(status));
  }
  // Another thread may have opened one meanwhile: keep the first, close ours.
  if (!slot.compare_exchange_strong(existing, made, std::memory_order_acq_rel)) {
    uidna_close(made);
    return existing;
  }
  return made;
}

}  // namespace

bool ExcludedFromIdna2008(char32_t c) {
  const auto after = std::upper_bound(
      IDNA2008_EXCLUDED.begin(), IDNA2008_EXCLUDED.end(), c,
      [](char32_t code, const std::pair<char32_t, char32_t>& range) { return code < range.first; });
  return after != IDNA2008_EXCLUDED.begin() && c <= std::prev(after)->second;
}

namespace {

bool excludedFromIdna2008(std::u16string_view character) {
  std::size_t i = 0;
  return ExcludedFromIdna2008(NextCodePoint(character, i));
}

// Whether `text` holds a character for which `test` holds: a scan without allocation, as nearly
// every name passes; only one that fails has its characters named.
template <typename Test>
bool holdsAny(std::u16string_view text, Test test) {
  for (std::size_t i = 0; i < text.size();) {
    if (test(NextCodePoint(text, i))) return true;
  }
  return false;
}

void say(std::string& reasons, const std::string& reason) {
  reasons += (reasons.empty() ? "" : "; ") + reason;
}

// RFC 5891 registers a label as it is written: one the mapping would change, by case,
// normalisation or otherwise, is refused with the characters that change; so is a character
// UTS #46 takes and IDNA 2008 does not.
std::string registrationReasons(const Processing& processing, Operation operation,
                                std::u16string_view name, std::u16string_view converted) {
  thread_local std::u16string unicodeForm;
  std::u16string_view unicode = converted;
  if (operation == Operation::ToAscii) {
    unicodeForm.clear();
    Process(processing, Operation::ToUnicode, name, unicodeForm);
    unicode = unicodeForm;
  }
  const auto mapsToOther = [&](std::u16string_view character) {
    std::u16string mapped;
    // A combining mark alone breaks a rule, and says nothing of what it maps to.
    return ProcessLabel(processing, Operation::ToUnicode, character, mapped) == 0 &&
           mapped != character;
  };
  const auto capital = [](char16_t c) { return c >= u'A' && c <= u'Z'; };
  std::string reasons;
  std::size_t number = 0;
  for (std::size_t begin = 0, shown = 0; begin <= name.size();) {
    const std::u16string_view label = NextLabel(name, begin);
    const std::u16string_view mapped = shown <= unicode.size() ? NextLabel(unicode, shown) : u"";
    ++number;
    const bool ace = HasAcePrefix(label);
    if (ace ? std::any_of(label.begin(), label.end(), capital) : label != mapped) {
      const std::vector<char32_t> changed = CharactersWhere(label, mapsToOther);
      say(reasons, LabelName(number) +
                       (changed.empty() ? " is not in normalisation form C, which the mapping makes"
                                        : " holds " + ListedCharacters(changed) +
                                              ", which the mapping would change"));
    }
    if (holdsAny(mapped, ExcludedFromIdna2008)) {
      SayNotIdna2008(reasons, number, CharactersWhere(mapped, excludedFromIdna2008));
    }
  }
  return reasons;
}

// A host may not hold these (the URL standard's forbidden domain code points): they end a host
// in a URL, or mean something else there.
bool forbiddenCode(char32_t c) {
  return c <= 0x20 || c == 0x7F ||
         (c < 0x80 && std::u16string_view(u"#%/:<>?@[\\]^|").find(static_cast<char16_t>(c)) !=
                          std::u16string_view::npos);
}

bool forbiddenInHost(std::u16string_view character) {
  std::size_t i = 0;
  return forbiddenCode(NextCodePoint(character, i));
}

// The URL standard's IPv4 number: decimal, "0x" hex or "0" octal; none if it is not one.
std::optional<std::uint64_t> ipv4Number(std::u16string_view part) {
  if (part.empty()) return std::nullopt;
  unsigned radix = 10;
  if (part.size() >= 2 && part[0] == '0' && (part[1] == 'x' || part[1] == 'X')) {
    radix = 16;
    part.remove_prefix(2);
  } else if (part.size() >= 2 && part[0] == '0') {
    radix = 8;
    part.remove_prefix(1);
  }
  std::uint64_t value = 0;
  for (const char16_t c : part) {
    const unsigned digit = c >= '0' && c <= '9'   ? c - '0'
                           : c >= 'a' && c <= 'f' ? c - 'a' + 10
                           : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                  : 99;
    if (digit >= radix) return std::nullopt;
    // Past 2^32 it fails however it goes on; the cap keeps a long number from overflowing.
    value = std::min<std::uint64_t>(value * radix + digit, std::uint64_t{1} << 40);
  }
  return value;
}

// A host that ends in a number is an IPv4 address (kept as written) or fails.
std::string ipv4Reasons(std::u16string_view host) {
  if (!host.empty() && host.back() == u'.') host.remove_suffix(1);
  std::vector<std::uint64_t> numbers;
  for (std::size_t begin = 0; begin <= host.size();) {
    std::size_t end = host.find(u'.', begin);
    if (end == std::u16string_view::npos) end = host.size();
    const std::optional<std::uint64_t> number = ipv4Number(host.substr(begin, end - begin));
    if (!number) {
      return "the host ends in a number, so it must be an IPv4 address, and label " +
             std::to_string(numbers.size() + 1) + " is no number";
    }
    numbers.push_back(*number);
    begin = end + 1;
  }
  if (numbers.size() > 4) {
    return "the host ends in a number, so it must be an IPv4 address, which has at most 4 parts";
  }
  const bool small = std::all_of(numbers.begin(), numbers.end() - 1,
                                 [](std::uint64_t n) { return n <= 255; });
  if (!small || numbers.back() >= (std::uint64_t{1} << (8 * (5 - numbers.size())))) {
    return "the host ends in a number, so it must be an IPv4 address, and a part of it is too "
           "large";
  }
  return {};
}

// The host rules of the URL standard, on the name as processed.
std::string whatwgReasons(std::u16string_view converted) {
  if (converted.empty()) return "the host is empty";
  if (holdsAny(converted, forbiddenCode)) {
    const std::vector<char32_t> forbidden = CharactersWhere(converted, forbiddenInHost);
    return "the host holds " + ListedCharacters(forbidden) + ", which a URL's host may not hold";
  }
  return EndsInNumber(converted) ? ipv4Reasons(converted) : std::string();
}

}  // namespace

void SayNotIdna2008(std::string& reasons, std::size_t number,
                    const std::vector<char32_t>& characters) {
  // In place: a list of emoji names has this said of nearly every name that fails.
  if (!reasons.empty()) reasons += "; ";
  reasons.reserve(reasons.size() + 48 + 10 * characters.size());  // "U+1F600, " each
  reasons.append(LabelName(number))
      .append(" holds ")
      .append(ListedCharacters(characters))
      .append(", which IDNA 2008 does not allow");
}

Processing ProcessingFor(const NameRules& rules) {
  // Asked for each name, nearly always with the rules of the name before.
  thread_local struct {
    bool made = false;
    NameRules rules;
    Processing processing;
  } last;
  if (last.made && last.rules == rules) return last.processing;
  uint32_t options = UIDNA_NONTRANSITIONAL_TO_ASCII | UIDNA_NONTRANSITIONAL_TO_UNICODE;
  uint32_t ignored = 0;
  switch (rules.profile) {
    case Profile::Plain:
    case Profile::Lookup:
      options |= UIDNA_USE_STD3_RULES | UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ;
      break;
    case Profile::Registration:
      options |= UIDNA_USE_STD3_RULES | UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ |
                 UIDNA_CHECK_CONTEXTO;
      break;
    case Profile::Transitional:
      options = UIDNA_USE_STD3_RULES | UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ;
      break;
    case Profile::Whatwg:
      options |= UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ;
      ignored = HYPHEN_ERRORS | LENGTH_ERRORS;
      break;
  }
  if (!rules.has(Rule::Std3)) options &= ~UIDNA_USE_STD3_RULES;
  if (!rules.has(Rule::Bidi)) options &= ~UIDNA_CHECK_BIDI;
  if (!rules.has(Rule::Joiners)) options &= ~UIDNA_CHECK_CONTEXTJ;
  if (rules.transitional) {
    options &= ~(UIDNA_NONTRANSITIONAL_TO_ASCII | UIDNA_NONTRANSITIONAL_TO_UNICODE);
  }
  if (!rules.has(Rule::CheckHyphens)) ignored |= HYPHEN_ERRORS;
  if (!rules.has(Rule::DnsLength)) ignored |= LENGTH_ERRORS;
  const UIDNA* opened = service(options);
  const uint32_t nontransitional =
      options | UIDNA_NONTRANSITIONAL_TO_ASCII | UIDNA_NONTRANSITIONAL_TO_UNICODE;
  last.processing = Processing{opened, ignored, CharactersFor(options, opened),
                               CharactersFor(nontransitional, service(nontransitional))};
  last.rules = rules;
  last.made = true;
  return last.processing;
}

std::string ProfileReasons(const NameRules& rules, const Processing& processing,
                           Operation operation, std::u16string_view name,
                           std::u16string_view converted) {
  switch (rules.profile) {
    case Profile::Registration:
      return registrationReasons(processing, operation, name, converted);
    case Profile::Whatwg:
      return whatwgReasons(converted);
    default:
      return {};
  }
}

}  // namespace idn::uts46
