/*
 * Converts a name in a single ICU pass and throws Uts46Error with the reasons when a rule is
 * broken. The public functions only choose the operation; those on UTF-8 widen the name, take the
 * UTF-16 path and narrow what it gives.
 */
#include "tests/uts46_whole_name.h"

#include <cstddef>

#include "idna/uts46.h"
#include "idna/uts46_reasons.h"
#include "text/utf8.h"

namespace idn::test {

namespace {

using uts46::Operation;

void icu(const NameRules& rules, Operation operation, std::u16string_view name,
         std::u16string& out) {
  const uts46::Processing processing = uts46::ProcessingFor(rules);
  // The caller's string may already hold text, so Vet is told where this name's output begins.
  const std::size_t start = out.size();
  const uint32_t errors = uts46::ProcessWhole(processing, operation, name, out);
  const std::string reasons = uts46::Vet(rules, processing, operation, name, out, start, errors);
  if (!reasons.empty()) throw Uts46Error(reasons);
}

void icu(const NameRules& rules, Operation operation, std::string_view name, std::string& out) {
  std::u16string wide, converted;
  AppendUtf16FromUtf8(name, wide, Utf8Input::Whole);
  icu(rules, operation, wide, converted);
  // Reached only if the name broke no rule, so a failing one leaves out as it was.
  AppendUtf8FromUtf16(converted, out);
}

}  // namespace

void IcuToAscii(std::u16string_view name, std::u16string& out, const NameRules& rules) {
  icu(rules, Operation::ToAscii, name, out);
}

void IcuToUnicode(std::u16string_view name, std::u16string& out, const NameRules& rules) {
  icu(rules, Operation::ToUnicode, name, out);
}

void IcuToAscii(std::string_view name, std::string& out, const NameRules& rules) {
  icu(rules, Operation::ToAscii, name, out);
}

void IcuToUnicode(std::string_view name, std::string& out, const NameRules& rules) {
  icu(rules, Operation::ToUnicode, name, out);
}

}  // namespace idn::test
