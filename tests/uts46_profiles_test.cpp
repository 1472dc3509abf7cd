// The standard profiles against Unicode's conformance rows (IdnaTestV2: toUnicode and toAsciiN
// for lookup, toAsciiT for transitional) and against ICU called with each profile's option bits
// on every name of those rows.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unicode/uidna.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "codec/punycode.h"
#include "idna/uts46.h"
#include "tests/test_strings.h"
#include "tests/uts46_whole_name.h"
#include "text/utf8.h"

namespace idn {
namespace {

using idn::test::utf8;

struct Row {
  int line;
  std::u16string source, toUnicode, toAsciiN, toAsciiT;
  bool unicodeFails, asciiNFails, asciiTFails;
};

// "\u00E0" and "\x{1F600}" stand for the characters the file would not show plainly.
std::u16string unescaped(const std::string& field) {
  std::u16string text;
  AppendUtf16FromUtf8(field, text, Utf8Input::Whole);
  std::u16string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'\\' && i + 1 < text.size() && (text[i + 1] == u'u' || text[i + 1] == u'x')) {
      const bool braced = text[i + 1] == u'x';
      const std::size_t begin = i + (braced ? 3 : 2);
      const std::size_t end = braced ? text.find(u'}', begin) : begin + 4;
      std::string hex(text.begin() + static_cast<std::ptrdiff_t>(begin),
                      text.begin() + static_cast<std::ptrdiff_t>(end));
      const auto code = static_cast<char32_t>(std::stoul(hex, nullptr, 16));
      if (code > 0xFFFF) {
        out.push_back(static_cast<char16_t>(0xD7C0 + (code >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 | (code & 0x3FF)));
      } else {
        out.push_back(static_cast<char16_t>(code));
      }
      i = end - (braced ? 0 : 1);
      continue;
    }
    out.push_back(text[i]);
  }
  return out;
}

std::string trimmed(std::string field) {
  field.erase(0, field.find_first_not_of(" \t"));
  field.erase(field.find_last_not_of(" \t") + 1);
  return field;
}

const std::vector<Row>& rows() {
  static const std::vector<Row> read = [] {
    std::ifstream in(IDNA_TEST_FILE);
    std::vector<Row> found;
    std::string text;
    for (int line = 1; std::getline(in, text); ++line) {
      text = text.substr(0, text.find('#'));
      std::vector<std::string> fields;
      std::stringstream split(text);
      for (std::string field; std::getline(split, field, ';');) fields.push_back(trimmed(field));
      if (fields.size() < 6) continue;
      fields.resize(7);
      Row row{line, unescaped(fields[0]), {}, {}, {}, false, false, false};
      row.toUnicode = fields[1].empty() ? row.source : unescaped(fields[1]);
      row.toAsciiN = fields[3].empty() ? row.toUnicode : unescaped(fields[3]);
      row.toAsciiT = fields[5].empty() ? row.toAsciiN : unescaped(fields[5]);
      const std::string unicodeStatus = fields[2];
      const std::string asciiNStatus = fields[4].empty() ? unicodeStatus : fields[4];
      const std::string asciiTStatus = fields[6].empty() ? asciiNStatus : fields[6];
      row.unicodeFails = !unicodeStatus.empty() && unicodeStatus != "[]";
      row.asciiNFails = !asciiNStatus.empty() && asciiNStatus != "[]";
      row.asciiTFails = !asciiTStatus.empty() && asciiTStatus != "[]";
      found.push_back(row);
    }
    return found;
  }();
  return read;
}

// The result, or nothing where the name fails.
std::optional<std::u16string> ours(bool toAscii, const std::u16string& name,
                                   const NameRules& rules) {
  std::u16string out;
  try {
    if (toAscii) {
      Uts46::ToAscii(name, out, rules);
    } else {
      Uts46::ToUnicode(name, out, rules);
    }
  } catch (const Uts46Error&) {
    return std::nullopt;
  }
  return out;
}

TEST(Uts46Conformance, TheRowsAreRead) { EXPECT_GT(rows().size(), 5000u); }

TEST(Uts46Conformance, LookupAndTransitionalGiveEveryRowsResults) {
  std::size_t disagreements = 0;
  for (const Row& row : rows()) {
    const struct {
      const char* column;
      bool toAscii;
      NameRules rules;
      bool fails;
      const std::u16string& expected;
    } columns[] = {
        {"toUnicode", false, NameRules::Uts46, row.unicodeFails, row.toUnicode},
        {"toAsciiN", true, NameRules::Uts46, row.asciiNFails, row.toAsciiN},
        {"toAsciiT", true, NameRules{Profile::Transitional}, row.asciiTFails, row.toAsciiT},
    };
    for (const auto& column : columns) {
      const std::optional<std::u16string> got = ours(column.toAscii, row.source, column.rules);
      const bool agrees = column.fails ? !got : got && *got == column.expected;
      if (!agrees && ++disagreements <= 20) {
        ADD_FAILURE() << "line " << row.line << ", " << column.column << ": "
                      << (got ? "got " + utf8(*got) : std::string("failed"))
                      << (column.fails ? ", want a failure" : ", want " +
                                                                  utf8(column.expected));
      }
    }
  }
  EXPECT_EQ(disagreements, 0u);
}

// Each profile's option bits, written out here as ICU documents them, and the errors of the
// rules ICU always checks that the profile has off.
struct IcuProfile {
  const char* name;
  NameRules rules;
  uint32_t options;
  uint32_t ignored;
};

constexpr uint32_t NONTRANSITIONAL =
    UIDNA_NONTRANSITIONAL_TO_ASCII | UIDNA_NONTRANSITIONAL_TO_UNICODE;
constexpr uint32_t HYPHENS =
    UIDNA_ERROR_LEADING_HYPHEN | UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;
constexpr uint32_t LENGTHS = UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG |
                             UIDNA_ERROR_DOMAIN_NAME_TOO_LONG;
constexpr uint32_t LOOKUP =
    UIDNA_USE_STD3_RULES | UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ | NONTRANSITIONAL;

const IcuProfile PROFILES[] = {
    {"lookup", NameRules::Uts46, LOOKUP, 0},
    {"registration", NameRules{Profile::Registration}, LOOKUP | UIDNA_CHECK_CONTEXTO, 0},
    {"transitional", NameRules{Profile::Transitional}, LOOKUP & ~NONTRANSITIONAL, 0},
    {"whatwg", NameRules{Profile::Whatwg}, UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ | NONTRANSITIONAL,
     HYPHENS | LENGTHS},
    {"lookup_no_std3", NameRules::Uts46.without(Rule::Std3), LOOKUP & ~UIDNA_USE_STD3_RULES, 0},
    {"lookup_no_hyphens", NameRules::Uts46.without(Rule::CheckHyphens), LOOKUP, HYPHENS},
    {"lookup_no_bidi", NameRules::Uts46.without(Rule::Bidi), LOOKUP & ~UIDNA_CHECK_BIDI, 0},
    {"lookup_no_joiners", NameRules::Uts46.without(Rule::Joiners), LOOKUP & ~UIDNA_CHECK_CONTEXTJ,
     0},
    {"lookup_no_dns_length", NameRules::Uts46.without(Rule::DnsLength), LOOKUP, LENGTHS},
    {"lookup_transitional", NameRules{Profile::Lookup, 0, true}, LOOKUP & ~NONTRANSITIONAL, 0},
    {"registration_no_bidi", NameRules{Profile::Registration}.without(Rule::Bidi),
     (LOOKUP | UIDNA_CHECK_CONTEXTO) & ~UIDNA_CHECK_BIDI, 0},
};

std::optional<std::u16string> icu(const IcuProfile& profile, bool toAscii,
                                  const std::u16string& name) {
  UErrorCode status = U_ZERO_ERROR;
  UIDNA* service = uidna_openUTS46(profile.options, &status);
  std::u16string out(name.size() * 4 + 64, u'\0');
  UIDNAInfo info = UIDNA_INFO_INITIALIZER;
  const auto function = toAscii ? uidna_nameToASCII : uidna_nameToUnicode;
  const int32_t length = function(service, name.data(), static_cast<int32_t>(name.size()),
                                  out.data(), static_cast<int32_t>(out.size()), &info, &status);
  uidna_close(service);
  if (U_FAILURE(status) || (info.errors & ~profile.ignored) != 0) return std::nullopt;
  out.resize(static_cast<std::size_t>(length));
  return out;
}

class ProfileAgainstIcu : public testing::TestWithParam<IcuProfile> {};

// Registration and the URL standard refuse more than ICU does (their own rules): where they take
// a name, it is as ICU converts it.
TEST_P(ProfileAgainstIcu, EveryConformanceSource) {
  const IcuProfile& profile = GetParam();
  const bool refusesMore = profile.rules.profile == Profile::Registration ||
                           profile.rules.profile == Profile::Whatwg;
  std::size_t disagreements = 0;
  for (const Row& row : rows()) {
    for (const bool toAscii : {true, false}) {
      const std::optional<std::u16string> got = ours(toAscii, row.source, profile.rules);
      const std::optional<std::u16string> want = icu(profile, toAscii, row.source);
      const bool agrees = got == want || (refusesMore && !got);
      if (!agrees && ++disagreements <= 10) {
        ADD_FAILURE() << "line " << row.line << (toAscii ? " ToASCII: " : " ToUnicode: ")
                      << (got ? utf8(*got) : std::string("failed")) << " where ICU "
                      << (want ? "gives " + utf8(*want) : std::string("fails"));
      }
    }
  }
  EXPECT_EQ(disagreements, 0u);
}

// Names the shortcut past ICU takes, or must leave to it, each for what could go wrong there.
const std::u16string_view SHORTCUT_NAMES[] = {
    u"\u0928\u0947\u092A\u093E\u0932.net",  // marks after letters
    u"\u093Fa.com",                         // a mark first
    u"\u0921\u093C.in",  // a nukta normalisation keeps apart: U+095C is not composed
    u"\u0928\u093C.in",  // one it joins into U+0929
    u"a\u0316\u0301.de", u"a\u0301\u0316.de", u"\u00E9\u0323.vn",  // marks in order or not
    u"a\u05B0\u05B1.de", u"a\u05B1\u05B0.de",
    u"\u1100\u1161.kr", u"\uD55C\uAD6D.kr", u"\uD55C\u11A8.kr",  // jamo that compose
    u"fa\u00DF.de", u"\u03C2.gr",                                 // what transitional maps
    u"a\u200Db.de", u"\u0915\u094D\u200D.in", u"a\u200Cb.de",     // joiners
    u"a\u00B7b.ca", u"l\u00B7l.ca", u"\u0375\u03B1.gr", u"\u30FB\u30A2.jp", u"\u30FB.jp",
    u"\u06F1\u06F2.ir", u"\u0661\u06F2.eg", u"a\u0661\u06F2.eg",  // CONTEXTO
    u"pay\U0001F4A9.la", u"\u2764.to", u"\U0001F600.com",         // not IDNA 2008
    // The bidi rule, once a label is right to left: where each class may stand.
    u"\u05D9\u05E9\u05E8\u05D0\u05DC.il", u"a1.\u05D0", u"1a.\u05D0", u"\u05D01.com",
    u"\u05D0\u05B0.com", u"\u05D0-\u05D1.com", u"\u0644\u0627.ae", u"\u0661\u05D0.eg",
    u"\u05D0\u0661.eg", u"\u05D0\u0661\u06F1.eg", u"\u05D0a.com", u"a\u05D0.com",
    u"a\u0661.com", u"\u05D0.a\u00A7", u"\u05D0.\u00A7a", u"\u05D0\u00A7.com",
    u"a-\u00FC.de", u"-\u00FC.de", u"\u00FC-.de", u"\u00FC--a.de", u"\u00FCb--.de",
    u"\U00023A05--.de", u"\u2260.de", u"\U00023A05\u5C71.net", u"\u00FC.1", u"\u00FC.0x1f",
    u"\u00DC.de", u"\u00FC\u3002de", u"\u00FC..de", u"\u00FC.de.", u"xn--8c9bk9h.com",
    u"\u00FC\u00FC\u00FC\u00FC\u00FC\u00FC\u00FC\u00FC\u00FC\u00FC\u00FC\u00FC\u00FC\u00FC"
    u"\u00FC\u00FC\u00FC\u00FC\u00FC\u00FC\u00FC\u00FC\u00FC\u00FC\u00FC\u00FC\u00FC.de",
};

// The result, or the failure's words, from `convert` on `name` in UTF-16 or UTF-8.
template <typename Unit, typename Convert>
std::string outcome(Convert convert, std::u16string_view name, const NameRules& rules) {
  std::basic_string<Unit> input, out;
  if constexpr (sizeof(Unit) == 1) {
    AppendUtf8FromUtf16(name, input);
  } else {
    input = name;
  }
  try {
    convert(std::basic_string_view<Unit>(input), out, rules);
  } catch (const Uts46Error& error) {
    return std::string("failed: ") + error.what();
  }
  if constexpr (sizeof(Unit) == 1) {
    return out;
  } else {
    return utf8(out);
  }
}

// Written and in ACE form, the outcome is ICU's on the whole name, in UTF-16 and in UTF-8.
TEST_P(ProfileAgainstIcu, ShortcutGivesIcusOutcome) {
  const NameRules& rules = GetParam().rules;
  for (const std::u16string_view written : SHORTCUT_NAMES) {
    std::vector<std::u16string> forms{std::u16string(written)};
    try {
      forms.push_back(Punycode::EncodingDomain(written));
    } catch (const PunycodeError&) {
    }
    for (const std::u16string& name : forms) {
      using Wide = void (*)(std::u16string_view, std::u16string&, const NameRules&);
      using Narrow = void (*)(std::string_view, std::string&, const NameRules&);
      const std::pair<Wide, Wide> wide[] = {{Uts46::ToAscii, test::IcuToAscii},
                                            {Uts46::ToUnicode, test::IcuToUnicode}};
      const std::pair<Narrow, Narrow> narrow[] = {{Uts46::ToAscii, test::IcuToAscii},
                                                  {Uts46::ToUnicode, test::IcuToUnicode}};
      for (std::size_t way = 0; way < 2; ++way) {
        const char* const WAYS[] = {"ToASCII ", "ToUnicode "};
        EXPECT_EQ(outcome<char16_t>(wide[way].first, name, rules),
                  outcome<char16_t>(wide[way].second, name, rules))
            << WAYS[way] << utf8(name);
        EXPECT_EQ(outcome<char>(narrow[way].first, name, rules),
                  outcome<char>(narrow[way].second, name, rules))
            << WAYS[way] << "in UTF-8 " << utf8(name);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Profiles, ProfileAgainstIcu, testing::ValuesIn(PROFILES),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace idn
