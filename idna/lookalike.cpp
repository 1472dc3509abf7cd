#include "idna/lookalike.h"

#include <unicode/uchar.h>
#include <unicode/uscript.h>
#include <unicode/uset.h>
#include <unicode/uspoof.h>

#include <algorithm>
#include <array>
#include <memory>
#include <new>
#include <stdexcept>
#include <unordered_map>

#include "codec/punycode.h"
#include "idna/code_points.h"
#include "idna/uts46.h"

namespace idn {

namespace {

struct Label {
  std::u16string unicode, ace;
  bool written = false;  // written in ACE form
};

struct TldScript {
  std::u16string_view tld;
  UScriptCode script;
};

// Country codes whose names are commonly written in a script with look-alikes of Latin letters;
// a top-level label in that script itself (.рф) leads a reader to expect it too.
constexpr std::array<TldScript, 18> TLD_SCRIPTS = {{
    {u"ru", USCRIPT_CYRILLIC},
    {u"su", USCRIPT_CYRILLIC},
    {u"by", USCRIPT_CYRILLIC},
    {u"ua", USCRIPT_CYRILLIC},
    {u"bg", USCRIPT_CYRILLIC},
    {u"rs", USCRIPT_CYRILLIC},
    {u"mk", USCRIPT_CYRILLIC},
    {u"me", USCRIPT_CYRILLIC},
    {u"ba", USCRIPT_CYRILLIC},
    {u"kz", USCRIPT_CYRILLIC},
    {u"kg", USCRIPT_CYRILLIC},
    {u"tj", USCRIPT_CYRILLIC},
    {u"mn", USCRIPT_CYRILLIC},
    {u"uz", USCRIPT_CYRILLIC},
    {u"gr", USCRIPT_GREEK},
    {u"cy", USCRIPT_GREEK},
    {u"am", USCRIPT_ARMENIAN},
    {u"ge", USCRIPT_GEORGIAN},
}};

// A name of a million labels must not give a million warnings.
constexpr std::size_t MAX_FINDINGS = 12;

std::u16string ascii(std::string_view text) { return {text.begin(), text.end()}; }

std::u16string quoted(std::u16string_view text) { return u"\"" + std::u16string(text) + u"\""; }

void check(UErrorCode status, const char* what) {
  if (status == U_MEMORY_ALLOCATION_ERROR) throw std::bad_alloc();
  if (U_FAILURE(status)) {
    throw std::runtime_error(std::string("ICU could not ") + what + ": " + u_errorName(status));
  }
}

// Highly restrictive: one script to a label, or Han with Hiragana and Katakana, with Bopomofo or
// with Hangul, Latin allowed beside each of them.
const USpoofChecker* checker() {
  static const USpoofChecker* const made = [] {
    UErrorCode status = U_ZERO_ERROR;
    USpoofChecker* opened = uspoof_open(&status);
    uspoof_setChecks(opened, USPOOF_RESTRICTION_LEVEL | USPOOF_MIXED_NUMBERS, &status);
    uspoof_setRestrictionLevel(opened, USPOOF_HIGHLY_RESTRICTIVE);
    check(status, "open its spoof checker");
    return opened;
  }();
  return made;
}

std::u16string characterName(char32_t c) {
  char name[128];
  UErrorCode status = U_ZERO_ERROR;
  const int32_t length =
      u_charName(static_cast<UChar32>(c), U_UNICODE_CHAR_NAME, name, sizeof name, &status);
  const std::u16string code = ascii(CodePointName(c));
  if (U_FAILURE(status) || length <= 0) return code;
  return code + u" " + ascii(std::string_view(name, static_cast<std::size_t>(length)));
}

// "ARABIC-INDIC DIGIT ZERO" -> "Arabic-Indic", "DIGIT ZERO" -> "ASCII".
std::u16string digitSystem(char32_t zero) {
  if (zero == U'0') return u"ASCII";
  char name[128];
  UErrorCode status = U_ZERO_ERROR;
  int32_t length =
      u_charName(static_cast<UChar32>(zero), U_UNICODE_CHAR_NAME, name, sizeof name, &status);
  std::string system(name, U_SUCCESS(status) && length > 0 ? static_cast<std::size_t>(length) : 0);
  if (const auto at = system.rfind(" DIGIT ZERO"); at != std::string::npos) system.resize(at);
  if (system.empty()) return ascii(CodePointName(zero));
  for (std::size_t i = 1; i < system.size(); ++i) {
    const bool wordStart = system[i - 1] == ' ' || system[i - 1] == '-';
    if (!wordStart && system[i] >= 'A' && system[i] <= 'Z') system[i] += 'a' - 'A';
  }
  return ascii(system);
}

std::u16string scriptName(UScriptCode script) { return ascii(uscript_getName(script)); }

// The scripts of a label's letters, in order of appearance; digits, marks and the like belong
// to every script.
std::vector<UScriptCode> scriptsOf(std::u16string_view text) {
  std::vector<UScriptCode> scripts;
  for (std::size_t i = 0; i < text.size();) {
    UErrorCode status = U_ZERO_ERROR;
    const UScriptCode script =
        uscript_getScript(static_cast<UChar32>(NextCodePoint(text, i)), &status);
    if (U_FAILURE(status) || script == USCRIPT_COMMON || script == USCRIPT_INHERITED ||
        script == USCRIPT_UNKNOWN) {
      continue;
    }
    if (std::find(scripts.begin(), scripts.end(), script) == scripts.end()) {
      scripts.push_back(script);
    }
  }
  return scripts;
}

// What the label reads as in ASCII letters and digits, character by character through the
// confusable skeletons; empty if some character reads as nothing of the kind.
std::u16string asciiReading(std::u16string_view text) {
  std::u16string reading;
  std::unordered_map<char32_t, std::u16string> known;  // a long label repeats its characters
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t begin = i;
    const char32_t c = NextCodePoint(text, i);
    if (c < 0x80) {
      reading.push_back(static_cast<char16_t>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c));
      continue;
    }
    if (const auto k = known.find(c); k != known.end()) {
      reading += k->second;
      continue;
    }
    const std::size_t readingStart = reading.size();
    std::array<UChar, 16> skeleton;
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length =
        uspoof_getSkeleton(checker(), 0, text.data() + begin, static_cast<int32_t>(i - begin),
                           skeleton.data(), skeleton.size(), &status);
    if (U_FAILURE(status) || length <= 0) return {};
    for (int32_t k = 0; k < length; ++k) {
      const char16_t s = skeleton[k];
      if (s >= 'A' && s <= 'Z') {
        reading.push_back(s + ('a' - 'A'));
      } else if ((s >= 'a' && s <= 'z') || (s >= '0' && s <= '9')) {
        reading.push_back(s);
      } else {
        return {};
      }
    }
    known.emplace(c, reading.substr(readingStart));
  }
  return reading;
}

struct SpoofResult {
  bool mixedScripts = false;
  std::vector<char32_t> zeros;  // the digit zero of each system the label's digits come from
};

SpoofResult spoofCheck(std::u16string_view text) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<USpoofCheckResult, decltype(&uspoof_closeCheckResult)> result(
      uspoof_openCheckResult(&status), uspoof_closeCheckResult);
  check(status, "check a label");
  uspoof_check2(checker(), text.data(), static_cast<int32_t>(text.size()), result.get(), &status);
  SpoofResult found;
  found.mixedScripts =
      uspoof_getCheckResultRestrictionLevel(result.get(), &status) > USPOOF_HIGHLY_RESTRICTIVE;
  if (uspoof_getCheckResultChecks(result.get(), &status) & USPOOF_MIXED_NUMBERS) {
    const USet* numerics = uspoof_getCheckResultNumerics(result.get(), &status);
    for (int32_t k = 0; numerics != nullptr && k < uset_size(numerics); ++k) {
      found.zeros.push_back(static_cast<char32_t>(uset_charAt(numerics, k)));
    }
  }
  check(status, "check a label");
  return found;
}

bool expectedUnder(UScriptCode script, std::u16string_view tld) {
  const std::vector<UScriptCode> own = scriptsOf(tld);
  if (std::find(own.begin(), own.end(), script) != own.end()) return true;
  const std::u16string lower = AsciiLowered(tld);
  return std::any_of(TLD_SCRIPTS.begin(), TLD_SCRIPTS.end(), [&](const TldScript& entry) {
    return entry.tld == lower && entry.script == script;
  });
}

// Characters no name holds that show as nothing or as a gap, or that drive a terminal when the
// name is printed as it is; null for any other.
const char16_t* hiddenKind(char32_t c) {
  const auto u = static_cast<UChar32>(c);
  if (u_charType(u) == U_CONTROL_CHAR) return u"control character";
  if (u_isUWhiteSpace(u)) return u"white-space character";
  if (u_hasBinaryProperty(u, UCHAR_DEFAULT_IGNORABLE_CODE_POINT)) return u"invisible character";
  return nullptr;
}

void checkLabel(std::size_t number, const Label& label, std::u16string_view tld, bool isTld,
                LookalikeReport& report) {
  std::vector<std::u16string>& findings = report.findings;
  const std::u16string_view text = label.unicode;
  const std::u16string name = ascii(LabelName(number));
  std::vector<char32_t> hidden;  // each named once, however often the label repeats it
  // What a reader sees of the label: a character that shows as nothing belongs to no script and
  // reads as nothing.
  std::u16string visible;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t begin = i;
    const char32_t c = NextCodePoint(text, i);
    const char16_t* kind = hiddenKind(c);
    if (kind == nullptr) {
      visible.append(text.substr(begin, i - begin));
      continue;
    }
    if (std::find(hidden.begin(), hidden.end(), c) != hidden.end()) continue;
    hidden.push_back(c);
    if (report.hidden.find(c) == std::u32string::npos) report.hidden.push_back(c);
    findings.push_back(name + u" holds the " + kind + u" " + characterName(c));
  }
  if (std::any_of(text.begin(), text.end(),
                  [](char16_t c) { return c != u'.' && IsFullStop(c); })) {
    std::u16string reading(visible);
    for (char16_t& c : reading) {
      if (IsFullStop(c)) c = u'.';
    }
    findings.push_back(name + u" holds a full stop of another kind and reads as " +
                       quoted(reading));
  }
  const SpoofResult spoof = spoofCheck(visible);
  if (spoof.zeros.size() > 1) {
    const std::u16string systems = Listed<std::u16string>(
        spoof.zeros.size(), [&](std::size_t k) { return digitSystem(spoof.zeros[k]); });
    findings.push_back(name + u" mixes the digits of " + systems);
  }
  const std::vector<UScriptCode> scripts = scriptsOf(visible);
  const std::u16string reading = asciiReading(visible);
  if (spoof.mixedScripts && scripts.size() > 1) {
    const std::u16string mixed = Listed<std::u16string>(
        scripts.size(), [&](std::size_t k) { return scriptName(scripts[k]); });
    findings.push_back(name + u" mixes " + mixed +
                       (reading.empty() ? u"" : u" and reads as " + quoted(reading)));
  } else if (scripts.size() == 1 && scripts.front() != USCRIPT_LATIN && !reading.empty() &&
             !isTld && !expectedUnder(scripts.front(), tld)) {
    findings.push_back(name + u" is all " + scriptName(scripts.front()) +
                       u" and reads as the Latin " + quoted(reading));
  }
  // The codec reads surrogate code points side by side as the character they form, as old
  // encoders wrote it; a browser shows that label alike with a different name to the DNS.
  if (label.written && std::any_of(text.begin(), text.end(),
                                   [](char16_t c) { return c >= 0xD800 && c <= 0xDFFF; })) {
    std::u16string canonical(ACE_PREFIX_UTF16);
    Punycode::Encode(text, canonical);
    if (AsciiLowered(label.ace) != canonical) {
      findings.push_back(name + u" is an ACE label in the old 16-bit form: it shows as " +
                         quoted(visible) + u", whose ACE form is " + canonical);
    }
  }
}

}  // namespace

LookalikeReport CheckLookalikes(std::u16string_view name, NameRules rules) {
  std::vector<Label> labels;
  LookalikeReport report;
  if (rules == NameRules::Uts46) {
    Uts46::ToUnicode(name, report.unicode);
    Uts46::ToAscii(report.unicode, report.ace);
    for (std::size_t u = 0, a = 0; u <= report.unicode.size();) {
      labels.push_back(Label{std::u16string(NextLabel(report.unicode, u)),
                             std::u16string(NextLabel(report.ace, a))});
    }
  } else {
    for (std::size_t begin = 0; begin <= name.size();) {
      const std::u16string_view written = NextLabel(name, begin);
      Label label;
      label.written = HasAcePrefix(written);
      if (label.written) {
        Punycode::DecodingDomain(written, label.unicode);
        label.ace = written;
      } else {
        label.unicode = written;
        Punycode::EncodingDomain(written, label.ace);
      }
      labels.push_back(std::move(label));
    }
    for (std::size_t i = 0; i < labels.size(); ++i) {
      if (i > 0) {
        report.unicode += u'.';
        report.ace += u'.';
      }
      report.unicode += labels[i].unicode;
      report.ace += labels[i].ace;
      for (std::size_t k = 0; k < labels[i].unicode.size();) {
        const std::size_t at = k;
        const char32_t c = NextCodePoint(labels[i].unicode, k);
        if (c >= 0xD800 && c <= 0xDFFF) {
          throw PunycodeError("label " + std::to_string(i + 1) + " decodes to a lone surrogate " +
                              CodePointName(labels[i].unicode[at]) + ", which is not text");
        }
      }
    }
  }
  // A final dot's empty label is the root's: the top-level label is the one before it.
  std::size_t count = labels.size();
  if (count > 1 && labels.back().unicode.empty()) --count;
  const std::u16string_view tld = labels[count - 1].unicode;
  std::size_t i = 0;
  for (; i < count && report.findings.size() < MAX_FINDINGS; ++i) {
    checkLabel(i + 1, labels[i], tld, i + 1 == count, report);
  }
  if (i < count) {
    report.findings.push_back(u"labels " + ascii(std::to_string(i + 1)) +
                              u" and on are not looked at: a name has more findings than a " +
                              u"warning can hold");
  }
  return report;
}

bool IsPlainAsciiName(std::string_view name) {
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    const bool labelStart = i == 0 || name[i - 1] == '.';
    if (labelStart && HasAcePrefix(name.substr(i))) return false;
    const char lower = static_cast<char>(c | 0x20);
    if (!((lower >= 'a' && lower <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
          c == '.')) {
      return false;
    }
  }
  return true;
}

}  // namespace idn
