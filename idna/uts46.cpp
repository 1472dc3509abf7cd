#include "idna/uts46.h"

#include <unicode/ustring.h>
#include <unicode/utypes.h>

#include <array>
#include <climits>
#include <cstddef>
#include <type_traits>

#include "idna/uts46_reasons.h"

namespace idn {

namespace uts46 {

namespace {

// The hyphen, bidi, joiner and STD3 rules, with ß, ς and the joiners kept as written. ICU
// checks hyphens and, in ToASCII, the DNS lengths without being asked.
constexpr uint32_t OPTIONS = UIDNA_USE_STD3_RULES | UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ |
                             UIDNA_NONTRANSITIONAL_TO_ASCII | UIDNA_NONTRANSITIONAL_TO_UNICODE;

// ICU counts in int32_t, and mapping can make a name a few times longer.
constexpr std::size_t MAX_INPUT_UNITS = INT32_MAX / 8;

template <typename Unit>
using IcuFunction = int32_t (*)(const UIDNA*, const Unit*, int32_t, Unit*, int32_t, UIDNAInfo*,
                                UErrorCode*);

template <typename Unit>
uint32_t run(IcuFunction<Unit> function, std::basic_string_view<Unit> input,
             std::basic_string<Unit>& out) {
  if (input.size() > MAX_INPUT_UNITS) {
    throw Uts46Error("the name is longer than " + std::to_string(MAX_INPUT_UNITS) +
                     " characters, more than this mode can process");
  }
  const std::size_t start = out.size();
  auto capacity = static_cast<int32_t>(input.size() + input.size() / 2 + 16);
  for (;;) {
    out.resize(start + static_cast<std::size_t>(capacity));
    UIDNAInfo info = UIDNA_INFO_INITIALIZER;
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = function(Service(), input.data(), static_cast<int32_t>(input.size()),
                                    out.data() + start, capacity, &info, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      capacity = length;
      continue;
    }
    if (U_FAILURE(status)) {
      out.resize(start);
      throw std::runtime_error(std::string("ICU could not process a name: ") +
                               u_errorName(status));
    }
    out.resize(start + static_cast<std::size_t>(length));
    return info.errors;
  }
}

}  // namespace

const UIDNA* Service() {
  static const UIDNA* const service = [] {
    UErrorCode status = U_ZERO_ERROR;
    const UIDNA* opened = uidna_openUTS46(OPTIONS, &status);
    if (U_FAILURE(status)) {
      throw std::runtime_error(std::string("ICU has no IDNA service: ") + u_errorName(status));
    }
    return opened;
  }();
  return service;
}

uint32_t Process(Operation operation, std::u16string_view name, std::u16string& out) {
  return run<UChar>(operation == Operation::ToAscii ? uidna_nameToASCII : uidna_nameToUnicode,
                    name, out);
}

uint32_t Process(Operation operation, std::string_view name, std::string& out) {
  return run<char>(
      operation == Operation::ToAscii ? uidna_nameToASCII_UTF8 : uidna_nameToUnicodeUTF8, name,
      out);
}

uint32_t ProcessLabel(Operation operation, std::u16string_view label, std::u16string& out) {
  return run<UChar>(operation == Operation::ToAscii ? uidna_labelToASCII : uidna_labelToUnicode,
                    label, out);
}

}  // namespace uts46

namespace {

using uts46::Operation;

constexpr std::size_t MAX_LABEL_BYTES = 63;
constexpr std::size_t MAX_NAME_BYTES = 253;

constexpr std::array<bool, 128> PLAIN = [] {
  std::array<bool, 128> plain{};
  for (char c = 'a'; c <= 'z'; ++c) plain[static_cast<unsigned char>(c)] = true;
  for (char c = '0'; c <= '9'; ++c) plain[static_cast<unsigned char>(c)] = true;
  plain['-'] = true;
  return plain;
}();

// Lower-case letters, digits and hyphens come out of the mapping unchanged and make no name
// right-to-left, so such a name needs only the hyphen rules and, for ToASCII, the lengths. Empty
// labels, a final dot and "xn--" labels are left to ICU, which words their reasons.
template <typename Unit>
bool isPlainName(std::basic_string_view<Unit> name, Operation operation) {
  const bool checkLengths = operation == Operation::ToAscii;
  if (name.empty() || (checkLengths && name.size() > MAX_NAME_BYTES)) return false;
  std::size_t labelStart = 0;
  for (std::size_t i = 0; i <= name.size(); ++i) {
    if (i < name.size() && name[i] != '.') {
      const auto c = static_cast<std::make_unsigned_t<Unit>>(name[i]);
      if (c >= PLAIN.size() || !PLAIN[c]) return false;
      continue;
    }
    const std::size_t length = i - labelStart;
    if (length == 0 || (checkLengths && length > MAX_LABEL_BYTES)) return false;
    if (name[labelStart] == '-' || name[i - 1] == '-') return false;
    if (length >= 4 && name[labelStart + 2] == '-' && name[labelStart + 3] == '-') return false;
    labelStart = i + 1;
  }
  return true;
}

std::u16string utf16(std::string_view utf8) {
  std::u16string text(utf8.size(), u'\0');
  int32_t length = 0;
  UErrorCode status = U_ZERO_ERROR;
  u_strFromUTF8WithSub(text.data(), static_cast<int32_t>(text.size()), &length, utf8.data(),
                       static_cast<int32_t>(utf8.size()), 0xFFFD, nullptr, &status);
  text.resize(U_SUCCESS(status) ? static_cast<std::size_t>(length) : 0);
  return text;
}

template <typename Unit>
void convert(Operation operation, std::basic_string_view<Unit> name, std::basic_string<Unit>& out,
             Uts46::Shortcut shortcut) {
  if (shortcut == Uts46::Shortcut::Take && isPlainName(name, operation)) {
    out.append(name);
    return;
  }
  const std::size_t start = out.size();
  const uint32_t errors = uts46::Process(operation, name, out);
  if (errors == 0) return;
  out.resize(start);
  if constexpr (std::is_same_v<Unit, char>) {
    throw Uts46Error(uts46::Reasons(operation, utf16(name), errors));
  } else {
    throw Uts46Error(uts46::Reasons(operation, name, errors));
  }
}

}  // namespace

void Uts46::ToAscii(std::u16string_view name, std::u16string& out, Shortcut shortcut) {
  convert(Operation::ToAscii, name, out, shortcut);
}

void Uts46::ToUnicode(std::u16string_view name, std::u16string& out, Shortcut shortcut) {
  convert(Operation::ToUnicode, name, out, shortcut);
}

void Uts46::ToAscii(std::string_view name, std::string& out, Shortcut shortcut) {
  convert(Operation::ToAscii, name, out, shortcut);
}

void Uts46::ToUnicode(std::string_view name, std::string& out, Shortcut shortcut) {
  convert(Operation::ToUnicode, name, out, shortcut);
}

}  // namespace idn
