#include "idna/uts46_reasons.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <cstdio>
#include <unordered_set>
#include <utility>
#include <vector>

#include "codec/punycode.h"
#include "idna/code_points.h"

namespace idn::uts46 {

namespace {

// A Hebrew letter makes any name right-to-left without breaking a rule of its own: beside it,
// a label shows whether it breaks the bidi rule such names must keep.
constexpr std::u16string_view RIGHT_TO_LEFT_LABEL = u".\u05D0";

// The rules that hold for a whole name rather than one label.
constexpr uint32_t NAME_ERRORS = UIDNA_ERROR_BIDI | UIDNA_ERROR_DOMAIN_NAME_TOO_LONG;

// A message names a few broken rules; a hostile line of a million labels must neither take long
// to explain nor make a message of megabytes.
constexpr std::size_t MAX_REASONS = 12;


// The text an ACE label stands for, by the codec, which takes any code point; empty if the
// label is none or no valid Punycode.
std::u16string aceText(std::u16string_view label) {
  if (!HasAcePrefix(label)) return {};
  // The mapping lowers an ASCII label's letters before it is decoded.
  try {
    return Punycode::Decode(AsciiLowered(label.substr(4)));
  } catch (const PunycodeError&) {
    return {};
  }
}

bool hasSurrogate(std::u16string_view text) {
  return std::any_of(text.begin(), text.end(),
                     [](char16_t c) { return c >= 0xD800 && c <= 0xDFFF; });
}

}  // namespace

std::string ListedCharacters(const std::vector<char32_t>& characters) {
  const std::size_t shown = std::min(characters.size(), MAX_LISTED_CHARACTERS);
  return Listed<std::string>(
      shown, [&](std::size_t k) { return CodePointName(characters[k]); },
      shown < characters.size());
}

bool IsDisallowed(const Processing& processing, std::u16string_view character) {
  std::u16string mapped;
  return (ProcessLabel(processing, Operation::ToUnicode, character, mapped) &
          UIDNA_ERROR_DISALLOWED) != 0;
}

bool ChangesUnderMapping(const Processing& processing, std::u16string_view character) {
  std::u16string mapped;
  return ProcessLabel(processing, Operation::ToUnicode, character, mapped) != 0 ||
         mapped != character;
}

namespace {

void holdsDisallowed(const std::string& label, const std::vector<char32_t>& found,
                     std::vector<std::string>& reasons) {
  reasons.push_back(found.empty() ? label + " holds a disallowed character"
                    : found.size() == 1
                        ? label + " holds the disallowed character " + ListedCharacters(found)
                        : label + " holds the disallowed characters " + ListedCharacters(found));
}

void explainPunycode(const std::string& label, std::u16string_view text,
                     std::vector<std::string>& reasons) {
  if (!HasAcePrefix(text)) {
    reasons.push_back(label + " is not valid Punycode");
    return;
  }
  try {
    const std::u16string decoded = Punycode::Decode(text.substr(4));
    reasons.push_back(hasSurrogate(decoded)
                          ? label + " decodes to surrogate code points, which are not characters"
                          : label + " is not valid Punycode");
  } catch (const PunycodeError& error) {
    reasons.push_back(label + " is not valid Punycode: " + error.what());
  }
}

// Why an ACE label is refused: it must stand for text the mapping leaves as it is.
void explainAce(const Processing& processing, const std::string& label, std::u16string_view text, std::u16string_view decoded,
                const std::vector<char32_t>& disallowed, std::vector<std::string>& reasons) {
  const auto mapped = CharactersWhere(
      decoded, [&](std::u16string_view c) {
        return !IsDisallowed(processing, c) && ChangesUnderMapping(processing, c);
      });
  if (disallowed.empty() && mapped.empty()) {
    const bool ascii =
        std::all_of(decoded.begin(), decoded.end(), [](char16_t c) { return c < 0x80; });
    reasons.push_back("the ACE " + label +
                      (!HasAcePrefix(text) || !ascii
                           ? " stands for text that is not in its standard form"
                           : " stands for plain ASCII or nothing, which needs no ACE form"));
    return;
  }
  std::string reason = "the ACE " + label + " stands for text with ";
  if (!disallowed.empty()) {
    reason += disallowed.size() == 1 ? "the disallowed character " : "the disallowed characters ";
    reason += ListedCharacters(disallowed);
    if (!mapped.empty()) reason += " and with ";
  }
  if (!mapped.empty()) reason += ListedCharacters(mapped) + ", which the mapping would change";
  reasons.push_back(reason);
}

// What one label breaks, from ICU's bits for it alone. `text` is the label as written; `shown`
// is ICU's Unicode form of it, mapped and normalised.
void explainLabel(const Processing& processing, std::size_t number, std::u16string_view text, std::u16string_view shown,
                  uint32_t errors, std::vector<std::string>& reasons) {
  const std::string label = LabelName(number);
  if (errors & UIDNA_ERROR_EMPTY_LABEL) {
    // Written with characters the mapping drops, a label is empty only once mapped: say which.
    reasons.push_back(text.empty() ? label + " is empty"
                                   : label + " is empty once the mapping drops " +
                                         ListedCharacters(CharactersWhere(text, [](auto) { return true; })));
  }
  if (errors & UIDNA_ERROR_LABEL_TOO_LONG) reasons.push_back(label + " is longer than 63 bytes");
  if (errors & UIDNA_ERROR_LEADING_HYPHEN) reasons.push_back(label + " starts with a hyphen");
  if (errors & UIDNA_ERROR_TRAILING_HYPHEN) reasons.push_back(label + " ends with a hyphen");
  if (errors & UIDNA_ERROR_HYPHEN_3_4) {
    reasons.push_back(label + " has hyphens in its third and fourth places");
  }
  const std::u16string decoded = aceText(text);
  const std::u16string_view written = decoded.empty() ? text : decoded;
  if ((errors & UIDNA_ERROR_LEADING_COMBINING_MARK) && !written.empty()) {
    std::size_t i = 0;
    reasons.push_back(label + " starts with the combining mark " +
                      CodePointName(NextCodePoint(written, i)));
  }
  // A disallowed character an ACE label stands for makes the ACE label invalid too: one reason.
  const auto isDisallowed = [&](std::u16string_view c) { return IsDisallowed(processing, c); };
  const std::vector<char32_t> disallowedInAce = (errors & UIDNA_ERROR_INVALID_ACE_LABEL)
                                                    ? CharactersWhere(decoded, isDisallowed)
                                                    : std::vector<char32_t>{};
  if ((errors & UIDNA_ERROR_DISALLOWED) && disallowedInAce.empty()) {
    holdsDisallowed(label, CharactersWhere(written, isDisallowed), reasons);
  }
  if (errors & UIDNA_ERROR_PUNYCODE) explainPunycode(label, text, reasons);
  if (errors & UIDNA_ERROR_INVALID_ACE_LABEL) {
    explainAce(processing, label, text, decoded, disallowedInAce, reasons);
  }
  if (errors & UIDNA_ERROR_CONTEXTJ) {
    if (shown.find(u'\u200D') != std::u16string_view::npos) {
      reasons.push_back("a zero width joiner in " + label + " is not allowed there");
    }
    if (shown.find(u'\u200C') != std::u16string_view::npos) {
      reasons.push_back("a zero width non-joiner in " + label + " is not allowed there");
    }
  }
  if (errors & UIDNA_ERROR_CONTEXTO_PUNCTUATION) {
    // MIDDLE DOT, GREEK LOWER NUMERAL SIGN, HEBREW GERESH and GERSHAYIM, KATAKANA MIDDLE DOT.
    const std::vector<char32_t> found = CharactersWhere(shown, [](std::u16string_view c) {
      return std::u16string_view(u"\u00B7\u0375\u05F3\u05F4\u30FB").find(c) !=
             std::u16string_view::npos;
    });
    reasons.push_back(label + " holds " + ListedCharacters(found) +
                      " where the CONTEXTO rules do not allow it");
  }
  if (errors & UIDNA_ERROR_CONTEXTO_DIGITS) {
    reasons.push_back(label + " mixes Arabic-Indic digits with extended Arabic-Indic ones");
  }
  if (errors & UIDNA_ERROR_LABEL_HAS_DOT) {
    reasons.push_back(label + " holds a character that maps to a full stop");
  }
}

// Returns false if the label keeps the bidi rule.
bool explainBidi(const Processing& processing, std::size_t number, std::u16string_view text, std::u16string_view shown,
                 std::vector<std::string>& reasons) {
  std::u16string beside(text);
  beside.append(RIGHT_TO_LEFT_LABEL);
  std::u16string ignored;
  if ((Process(processing, Operation::ToUnicode, beside, ignored) & UIDNA_ERROR_BIDI) == 0) return false;
  reasons.push_back(HoldsRightToLeftLetter(shown)
                        ? "the right-to-left " + LabelName(number) + " breaks the bidi rule"
                        : LabelName(number) +
                              " breaks the bidi rule for a name with right-to-left labels");
  return true;
}

}  // namespace

std::string Reasons(const Processing& processing, Operation operation, std::u16string_view name,
                    uint32_t errors) {
  std::vector<std::string> reasons;
  uint32_t explained = 0;
  std::size_t number = 0;  // of the labels explained
  bool more = false;
  for (std::size_t begin = 0; begin <= name.size();) {
    const std::u16string_view label = NextLabel(name, begin);
    std::u16string converted, shown;
    const uint32_t labelErrors = ProcessLabel(processing, operation, label, converted) & ~NAME_ERRORS;
    // ToUnicode's result is the form shown already; only ToASCII needs a second call.
    if (operation == Operation::ToUnicode) {
      shown = std::move(converted);
    } else {
      ProcessLabel(processing, Operation::ToUnicode, label, shown);
    }
    // A last label that maps to nothing, as after a final dot, is the root's, which a name may
    // show.
    if (begin > name.size() && number > 0 && shown.empty()) break;
    if (reasons.size() >= MAX_REASONS) {
      more = true;
      break;
    }
    ++number;
    explainLabel(processing, number, label, shown, labelErrors, reasons);
    if ((errors & UIDNA_ERROR_BIDI) && explainBidi(processing, number, label, shown, reasons)) {
      explained |= UIDNA_ERROR_BIDI;
    }
    explained |= labelErrors;
  }
  if (more) reasons.push_back("more in labels " + std::to_string(number + 1) + " and on");
  if (errors & UIDNA_ERROR_DOMAIN_NAME_TOO_LONG) {
    reasons.push_back("the name is longer than 253 bytes");
  }
  // Whatever the labels alone do not show (ICU may learn new rules) still gets a word.
  const uint32_t unexplained = errors & ~explained & ~UIDNA_ERROR_DOMAIN_NAME_TOO_LONG;
  if ((unexplained != 0 && !more) || reasons.empty()) {
    char bits[16];
    std::snprintf(bits, sizeof bits, "0x%X", static_cast<unsigned>(errors));
    reasons.push_back(std::string("the name breaks a rule of the standard processing (ICU error ") +
                      bits + ")");
  }
  std::string text;
  for (const std::string& reason : reasons) text += (text.empty() ? "" : "; ") + reason;
  return text;
}

}  // namespace idn::uts46
