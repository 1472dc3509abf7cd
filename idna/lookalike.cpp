#include "idna/lookalike.h"

#include <unicode/uscript.h>

#include <algorithm>
#include <array>

#include "codec/punycode.h"
#include "idna/code_points.h"
#include "idna/lookalike_characters.h"
#include "idna/uts46.h"

namespace idn {

namespace {

struct Label {
  std::u16string_view unicode, ace;  // in the report's forms of the whole name
  bool written = false;              // written in ACE form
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

std::u16string quoted(std::u16string_view text) {
  std::u16string out(1, u'"');
  out.append(text);
  out.push_back(u'"');
  return out;
}

bool isJoiner(char32_t c) { return c == 0x200C || c == 0x200D; }

// The label as a reader sees it: what shows as nothing is not there.
std::u16string visibleText(std::u16string_view text) {
  std::u16string visible;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t begin = i;
    if (HiddenKind(NextCodePoint(text, i)) == nullptr) {
      visible.append(text.substr(begin, i - begin));
    }
  }
  return visible;
}

// What the top-level label reads as if that is one of the DNS's in ASCII and the label is in
// another script; else empty. Read in capitals too: ICU reads the Cyrillic "сом" as "coʍ", but
// "СОМ" as "COM", and a reader who expects "com" there sees it in either.
std::u16string topLevelReading(std::u16string_view tld) {
  const std::u16string visible = visibleText(tld);
  const std::vector<UScriptCode> scripts = ScriptsOf(visible);
  if (scripts.size() != 1 || scripts.front() == USCRIPT_LATIN) return {};
  for (const std::u16string& reading : {AsciiReading(visible), AsciiReading(Capitals(visible))}) {
    if (!reading.empty() && IsAsciiTopLevelLabel(reading)) return reading;
  }
  return {};
}

struct TopLevel {
  std::u16string_view label;
  std::u16string asciiReading;  // not empty if it passes for an ASCII top-level label
};

// The scripts a name's other labels may be written in without surprise: the top-level label's
// own, unless it passes for an ASCII one, and those of the country codes in TLD_SCRIPTS.

bool expectedUnder(UScriptCode script, const TopLevel& tld) {
  if (!tld.asciiReading.empty()) return false;
  const std::vector<UScriptCode> own = ScriptsOf(tld.label);
  if (std::find(own.begin(), own.end(), script) != own.end()) return true;
  const std::u16string lower = AsciiLowered(tld.label);
  return std::any_of(TLD_SCRIPTS.begin(), TLD_SCRIPTS.end(), [&](const TldScript& entry) {
    return entry.tld == lower && entry.script == script;
  });
}

// A label whose text does not encode back to it is another name in the DNS than the one it
// shows; so is a label in another normalisation form than the one a reader takes it for.
void checkCanonicalForm(const std::u16string& name, const Label& label, std::u16string_view visible,
                        std::vector<std::u16string>& findings) {
  const std::u16string_view text = label.unicode;
  if (label.written && std::all_of(text.begin(), text.end(), [](char16_t c) { return c < 0x80; })) {
    findings.push_back(name + u" is an ACE label for plain ASCII: it shows as " + quoted(visible) +
                       u", which is written " + std::u16string(text));
    return;
  }
  // The codec reads surrogate code points side by side as the character they form, as old
  // encoders wrote it; the codec refuses every other ACE label its text does not encode back to.
  if (label.written && std::any_of(text.begin(), text.end(),
                                   [](char16_t c) { return c >= 0xD800 && c <= 0xDFFF; })) {
    std::u16string own(ACE_PREFIX_UTF16);
    Punycode::Encode(text, own);
    if (AsciiLowered(label.ace) != AsciiLowered(own)) {
      findings.push_back(name + u" is an ACE label in the old 16-bit form: it shows as " +
                         quoted(visible) + u", whose ACE form is " + own);
    }
  }
  if (!IsNormalised(text)) {
    std::u16string canonical(ACE_PREFIX_UTF16);
    Punycode::Encode(Normalised(text), canonical);
    findings.push_back(name + u" is not in normalised form: it shows as " +
                       quoted(Normalised(visible)) + u", whose ACE form is " + canonical);
  }
}

void checkLabel(std::size_t number, const Label& label, const TopLevel& tld, bool isTld,
                LookalikeReport& report) {
  std::vector<std::u16string>& findings = report.findings;
  const std::u16string_view text = label.unicode;
  const std::u16string name = ascii(LabelName(number));
  std::vector<char32_t> hidden;  // each named once, however often the label repeats it
  // What a reader sees: a character that shows as nothing belongs to no script and reads as
  // nothing.
  std::u16string visible;
  bool plainAscii = true;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t at = i;
    const char32_t c = NextCodePoint(text, i);
    plainAscii = plainAscii && c < 0x80;
    const char16_t* kind = HiddenKind(c);
    if (kind == nullptr) {
      visible.append(text.substr(at, i - at));
      continue;
    }
    if (std::find(hidden.begin(), hidden.end(), c) != hidden.end()) continue;
    // Persian, Sinhala and the Indic scripts need the joiners where the rule lets them stand.
    if (isJoiner(c) && PassesJoinerRule(text, at)) continue;
    hidden.push_back(c);
    if (report.hidden.find(c) == std::u32string::npos) report.hidden.push_back(c);
    findings.push_back(name + u" holds the " + kind + u" " + CharacterName(c));
  }
  // Letters, digits and signs of ASCII hide nothing else; most names end in such labels.
  if (plainAscii && !label.written) return;
  if (std::any_of(text.begin(), text.end(),
                  [](char16_t c) { return c != u'.' && IsFullStop(c); })) {
    std::u16string reading(visible);
    for (char16_t& c : reading) {
      if (IsFullStop(c)) c = u'.';
    }
    findings.push_back(name + u" holds a full stop of another kind and reads as " +
                       quoted(reading));
  }
  const std::vector<UScriptCode> scripts = ScriptsOf(visible);
  // ICU's check of scripts and digits is the costliest: a label of one script whose digits, if
  // any, are ASCII has nothing in it for that check to find.
  const SpoofResult spoof =
      scripts.size() > 1 || HoldsDigitsBeyondAscii(visible) ? SpoofCheck(visible) : SpoofResult();
  if (spoof.zeros.size() > 1) {
    findings.push_back(name + u" mixes the digits of " +
                       Listed<std::u16string>(spoof.zeros.size(), [&](std::size_t k) {
                         return DigitSystem(spoof.zeros[k]);
                       }));
  }
  if (HidesACombiningMark(visible)) {
    findings.push_back(name + u" holds a combining mark that the character before it hides");
  }
  const std::u32string unusual = NotRecommended(visible);
  const bool mixed = spoof.mixedScripts && scripts.size() > 1;
  const bool unexpected = scripts.size() == 1 && scripts.front() != USCRIPT_LATIN && !isTld &&
                          !expectedUnder(scripts.front(), tld);
  // Reading through the skeletons is the slowest step, and most labels need no reading.
  const std::u16string reading =
      mixed || unexpected || !unusual.empty() ? AsciiReading(visible) : std::u16string();
  const std::u16string readsAs = reading.empty() ? u"" : u" and reads as " + quoted(reading);
  if (!unusual.empty()) {
    const std::u16string others =
        unusual.size() == 1
            ? u","
            : u" and " + ascii(std::to_string(unusual.size() - 1)) + u" more characters";
    findings.push_back(name + u" holds " + CharacterName(unusual.front()) + others +
                       u" outside Unicode's recommended identifier set" +
                       (reading.empty() ? u"" : u"," + readsAs));
  }
  if (mixed) {
    findings.push_back(name + u" mixes " +
                       Listed<std::u16string>(
                           scripts.size(), [&](std::size_t k) { return ScriptName(scripts[k]); }) +
                       readsAs);
  } else if (isTld && !tld.asciiReading.empty()) {
    findings.push_back(name + u" is all " + ScriptName(scripts.front()) +
                       u" and reads as the top-level label " + quoted(tld.asciiReading));
  } else if (unexpected && !reading.empty()) {
    findings.push_back(name + u" is all " + ScriptName(scripts.front()) +
                       u" and reads as the Latin " + quoted(reading));
  }
  checkCanonicalForm(name, label, visible, findings);
}

// Label `k` of the report's forms.
Label labelAt(const LookalikeReport& report, std::size_t k) {
  const std::size_t unicodeBegin = k == 0 ? 0 : report.labels[k - 1].unicodeEnd + 1;
  const std::size_t aceBegin = k == 0 ? 0 : report.labels[k - 1].aceEnd + 1;
  return Label{std::u16string_view(report.unicode)
                   .substr(unicodeBegin, report.labels[k].unicodeEnd - unicodeBegin),
               std::u16string_view(report.ace).substr(aceBegin, report.labels[k].aceEnd - aceBegin)};
}

std::uint32_t endOf(const std::u16string& form) { return static_cast<std::uint32_t>(form.size()); }

}  // namespace

LookalikeReport CheckLookalikes(std::u16string_view name, const NameRules& rules) {
  LookalikeReport report;
  std::vector<bool> written;  // which labels were written in ACE form
  if (rules.standard()) {
    Uts46::ToUnicode(name, report.unicode, rules);
    Uts46::ToAscii(report.unicode, report.ace, rules);
    report.labels.reserve(std::count(report.ace.begin(), report.ace.end(), u'.') + 1);
    for (std::size_t u = 0, a = 0; u <= report.unicode.size();) {
      const std::u16string_view unicode = NextLabel(report.unicode, u);
      const std::u16string_view ace = NextLabel(report.ace, a);
      report.labels.push_back(
          {static_cast<std::uint32_t>(unicode.data() + unicode.size() - report.unicode.data()),
           static_cast<std::uint32_t>(ace.data() + ace.size() - report.ace.data()), false});
      written.push_back(false);
    }
  } else {
    report.labels.reserve(std::count_if(name.begin(), name.end(), IsFullStop) + 1);
    for (std::size_t begin = 0; begin <= name.size();) {
      const std::u16string_view label = NextLabel(name, begin);
      if (!report.labels.empty()) {
        report.unicode += u'.';
        report.ace += u'.';
      }
      const std::size_t unicodeBegin = report.unicode.size();
      written.push_back(IsAceLabel(label));
      if (written.back()) {
        Punycode::DecodingDomain(label, report.unicode);
        report.ace += label;
      } else {
        report.unicode += label;
        Punycode::EncodingDomain(label, report.ace);
      }
      for (std::size_t k = unicodeBegin; k < report.unicode.size();) {
        const std::size_t at = k;
        const char32_t c = NextCodePoint(report.unicode, k);
        if (c >= 0xD800 && c <= 0xDFFF) {
          throw PunycodeError("label " + std::to_string(report.labels.size() + 1) +
                              " decodes to a lone surrogate " +
                              CodePointName(report.unicode[at]) + ", which is not text");
        }
      }
      report.labels.push_back({endOf(report.unicode), endOf(report.ace), false});
    }
  }
  // A final dot's empty label is the root's: the top-level label is the one before it.
  std::size_t count = report.labels.size();
  if (count > 1 && labelAt(report, count - 1).unicode.empty()) --count;
  const std::u16string_view tldLabel = labelAt(report, count - 1).unicode;
  const TopLevel tld{tldLabel, topLevelReading(tldLabel)};
  // A label not looked at is not known to be clean; the root's is.
  for (std::size_t k = 0; k < count; ++k) report.labels[k].flagged = true;
  std::size_t i = 0;
  for (; i < count && report.findings.size() < MAX_FINDINGS; ++i) {
    const std::size_t before = report.findings.size();
    Label label = labelAt(report, i);
    label.written = written[i];
    checkLabel(i + 1, label, tld, i + 1 == count, report);
    report.labels[i].flagged = report.findings.size() > before;
  }
  // Older software maps ß, ς and the joiners away: the name it reaches is another.
  if (rules.standard() && (rules.transitional || rules.profile == Profile::Transitional)) {
    NameRules current = rules;
    current.transitional = false;
    if (current.profile == Profile::Transitional) current.profile = Profile::Lookup;
    std::u16string kept;
    try {
      Uts46::ToAscii(name, kept, current);
      if (kept != report.ace) {
        report.findings.push_back(u"transitional and non-transitional processing disagree: " +
                                  report.ace + u" against " + kept);
      }
    } catch (const Uts46Error& error) {
      const std::string_view reason = error.what();
      report.findings.push_back(u"non-transitional processing refuses the name: " +
                                std::u16string(reason.begin(), reason.end()));
    }
  }
  if (i < count) {
    report.findings.push_back(u"labels " + ascii(std::to_string(i + 1)) +
                              u" and on are not looked at: a name has more findings than a " +
                              u"warning can hold");
  }
  return report;
}

SafeDisplay DisplaySafely(std::u16string_view name, const NameRules& rules) {
  LookalikeReport report = CheckLookalikes(name, rules);
  SafeDisplay display;
  for (std::size_t k = 0; k < report.labels.size(); ++k) {
    if (k > 0) display.shown.push_back(u'.');
    const Label label = labelAt(report, k);
    display.shown.append(report.labels[k].flagged ? label.ace : label.unicode);
  }
  display.findings = std::move(report.findings);
  display.hidden = std::move(report.hidden);
  return display;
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
