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

#include "idna/uts46.h"
#include "tests/test_strings.h"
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

INSTANTIATE_TEST_SUITE_P(Profiles, ProfileAgainstIcu, testing::ValuesIn(PROFILES),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace idn
