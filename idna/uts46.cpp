#include "idna/uts46.h"

#include <unicode/ustring.h>
#include <unicode/utypes.h>

#include <algorithm>
#include <array>
#include <climits>
#include <optional>
#include <cstddef>
#include <string>
#include <type_traits>
#include <vector>

#include "codec/punycode.h"
#include "idna/code_points.h"
#include "idna/uts46_reasons.h"
#include "text/utf8.h"

namespace idn {

namespace {

// ICU counts in int32_t, and mapping can make a name a few times longer.
constexpr std::size_t MAX_INPUT_UNITS = INT32_MAX / 8;

using uts46::MAX_LABEL_BYTES;
using uts46::MAX_NAME_BYTES;
using uts46::Operation;

void check(UErrorCode status) {
  if (U_FAILURE(status)) {
    throw std::runtime_error(std::string("ICU could not process a name: ") + u_errorName(status));
  }
}

void checkSize(std::size_t units) {
  if (units > MAX_INPUT_UNITS) {
    throw Uts46Error("the name is longer than " + std::to_string(MAX_INPUT_UNITS) +
                     " characters, more than this mode can process");
  }
}

using IcuFunction = int32_t (*)(const UIDNA*, const UChar*, int32_t, UChar*, int32_t, UIDNAInfo*,
                                UErrorCode*);

IcuFunction icuFunction(Operation operation) {
  return operation == Operation::ToAscii ? uidna_nameToASCII : uidna_nameToUnicode;
}

uint32_t run(const uts46::Processing& processing, IcuFunction function, std::u16string_view input,
             std::u16string& out) {
  checkSize(input.size());
  const std::size_t start = out.size();
  auto capacity = static_cast<int32_t>(input.size() + input.size() / 2 + 16);
  for (;;) {
    out.resize(start + static_cast<std::size_t>(capacity));
    UIDNAInfo info = UIDNA_INFO_INITIALIZER;
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = function(processing.service, input.data(), static_cast<int32_t>(input.size()),
                                    out.data() + start, capacity, &info, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      capacity = length;
      continue;
    }
    // ICU's encoder takes labels of a thousand characters or so; far more than a label's 63
    // bytes, so that is what such a label breaks.
    if (status == U_INPUT_TOO_LONG_ERROR) {
      out.resize(start);
      return UIDNA_ERROR_LABEL_TOO_LONG;  // even with the lengths off: ICU cannot take it
    }
    if (U_FAILURE(status)) out.resize(start);
    check(status);
    out.resize(start + static_cast<std::size_t>(length));
    return info.errors & ~processing.ignored;
  }
}

// ICU moves the rest of a name along for each label it maps, so a long name of many labels would
// take time in the square of its length: such a name goes to ICU in pieces of whole labels.
constexpr std::size_t MAX_PIECE_UNITS = 512;

bool goesInPieces(std::u16string_view name) { return name.size() > 2 * MAX_PIECE_UNITS; }

// Cuts `name` at full stops into pieces of MAX_PIECE_UNITS or more. Never at the last full stop:
// a last label that maps to nothing is the root's in the whole name, but alone it would be an
// empty name.
std::vector<std::u16string_view> pieces(std::u16string_view name) {
  std::vector<std::u16string_view> found;
  std::size_t pieceBegin = 0;
  std::size_t lastDot = std::u16string_view::npos;  // the one before `begin`, once past it
  for (std::size_t begin = 0;;) {
    NextLabel(name, begin);
    if (begin > name.size()) break;
    if (lastDot != std::u16string_view::npos && lastDot - pieceBegin >= MAX_PIECE_UNITS) {
      found.push_back(name.substr(pieceBegin, lastDot - pieceBegin));
      pieceBegin = lastDot + 1;
    }
    lastDot = begin - 1;
  }
  found.push_back(name.substr(pieceBegin));
  return found;
}

// Whether a name as ICU wrote it has a right-to-left label; ToASCII writes such a label in its
// ACE form, which the codec decodes.
bool isRightToLeftName(Operation operation, std::u16string_view processed) {
  if (operation == Operation::ToUnicode) return IsBidiLabel(processed);
  thread_local std::u16string decoded;
  for (std::size_t begin = 0; begin <= processed.size();) {
    const std::u16string_view label = NextLabel(processed, begin);
    if (!HasAcePrefix(label)) continue;
    decoded.clear();
    Punycode::Decode(label.substr(4), decoded);
    if (IsBidiLabel(decoded)) return true;
  }
  return false;
}

// What a label holds that ICU cannot convert.
constexpr uint32_t UNCONVERTIBLE = UIDNA_ERROR_DISALLOWED | UIDNA_ERROR_LEADING_COMBINING_MARK |
                                   UIDNA_ERROR_PUNYCODE | UIDNA_ERROR_INVALID_ACE_LABEL;
constexpr uint32_t JUDGED_IN_PIECES = UNCONVERTIBLE | UIDNA_ERROR_BIDI | UIDNA_ERROR_EMPTY_LABEL |
                                      UIDNA_ERROR_LEADING_HYPHEN | UIDNA_ERROR_TRAILING_HYPHEN |
                                      UIDNA_ERROR_HYPHEN_3_4 | UIDNA_ERROR_CONTEXTJ |
                                      UIDNA_ERROR_LABEL_TOO_LONG;

// The bidi rule holds for a name as a whole: once one label is right-to-left, every label must
// keep it. ICU has judged a right-to-left piece so already; whether a piece of left-to-right
// labels keeps the rule shows beside a Hebrew label. `written` holds what ICU made of each piece.
bool breaksBidiAcross(const uts46::Processing& processing, Operation operation,
                      const std::vector<std::u16string_view>& found,
                      const std::vector<std::u16string_view>& written) {
  std::vector<bool> rightToLeft(found.size());
  for (std::size_t i = 0; i < found.size(); ++i) {
    rightToLeft[i] = isRightToLeftName(operation, written[i]);
  }
  if (std::none_of(rightToLeft.begin(), rightToLeft.end(), [](bool b) { return b; })) return false;
  for (std::size_t i = 0; i < found.size(); ++i) {
    if (rightToLeft[i]) continue;
    std::u16string text(found[i]);
    text.append(u".\u05D0");
    std::u16string ignored;
    if ((run(processing, icuFunction(operation), text, ignored) & UIDNA_ERROR_BIDI) != 0) {
      return true;
    }
  }
  return false;
}

uint32_t processInPieces(const uts46::Processing& processing, Operation operation,
                         std::u16string_view name, std::u16string& out) {
  const IcuFunction function = icuFunction(operation);
  const std::size_t start = out.size();
  const std::vector<std::u16string_view> found = pieces(name);
  uint32_t errors = 0;
  bool refused = false;
  std::vector<std::size_t> ends;  // of each piece's output
  for (std::size_t i = 0; i < found.size(); ++i) {
    if (i > 0) out.push_back(u'.');
    const std::size_t pieceStart = out.size();
    const uint32_t pieceErrors = run(processing, function, found[i], out);
    errors |= pieceErrors & ~UIDNA_ERROR_DOMAIN_NAME_TOO_LONG;
    // A piece comes out as some text unless it maps to nothing, or ICU would not take one of its
    // labels.
    const bool empty = out.size() == pieceStart;
    refused = refused || (empty && (pieceErrors & UIDNA_ERROR_EMPTY_LABEL) == 0);
    // ICU takes a last label that maps to nothing for the root's; before a cut it is an empty
    // label of the whole name.
    if (i + 1 < found.size() && (empty || out.back() == u'.')) errors |= UIDNA_ERROR_EMPTY_LABEL;
    ends.push_back(out.size());
  }
  // A label too long for ICU to take, and rules ICU may learn, only the whole name shows as ICU
  // words them.
  if (refused || (errors & ~JUDGED_IN_PIECES) != 0) {
    out.resize(start);
    return run(processing, function, name, out);
  }
  // ICU leaves the bidi rule and the length unjudged in a name it cannot convert.
  if ((errors & UNCONVERTIBLE) != 0) return errors & ~UIDNA_ERROR_BIDI;
  if ((errors & UIDNA_ERROR_BIDI) == 0 && found.size() > 1) {
    std::vector<std::u16string_view> written;
    for (std::size_t i = 0, begin = start; i < ends.size(); begin = ends[i++] + 1) {
      written.push_back(std::u16string_view(out).substr(begin, ends[i] - begin));
    }
    if (breaksBidiAcross(processing, operation, found, written)) errors |= UIDNA_ERROR_BIDI;
  }
  if (operation == Operation::ToAscii) {
    const bool rootDot = out.size() > start && out.back() == u'.';
    if (out.size() - start - (rootDot ? 1 : 0) > MAX_NAME_BYTES) {
      errors |= UIDNA_ERROR_DOMAIN_NAME_TOO_LONG;
    }
  }
  return errors & ~processing.ignored;
}

// Appends the ACE form of `unicode`, which the processing found valid: labels outside ASCII go
// through the codec. Returns false if the form breaks the DNS lengths: ICU judges it then, even
// with the lengths off, as it may not take a label that long at all.
bool appendAce(std::u16string_view unicode, std::u16string& out) {
  const std::size_t start = out.size();
  for (std::size_t begin = 0; begin <= unicode.size();) {
    std::size_t end = unicode.find(u'.', begin);
    if (end == std::u16string_view::npos) end = unicode.size();
    const std::u16string_view label = unicode.substr(begin, end - begin);
    const std::size_t labelStart = out.size();
    uts46::AppendAceLabel(label, out);
    if (out.size() - labelStart > MAX_LABEL_BYTES) return false;
    if (end < unicode.size()) out.push_back(u'.');
    begin = end + 1;
  }
  const bool rootDot = out.size() > start && out.back() == u'.';
  return out.size() - start - (rootDot ? 1 : 0) <= MAX_NAME_BYTES;
}

// What the profile asks beyond ICU of a name ICU took, whose Unicode form or ACE form is
// `converted` (the rules it asks about read alike in both): the reasons it fails, if it does,
// with `out` cut back to `start`, where the output began.
std::string checkProfile(const NameRules& rules, const uts46::Processing& processing,
                         Operation operation, std::u16string_view name,
                         std::u16string_view converted, std::u16string& out, std::size_t start) {
  if (rules.profile != Profile::Registration && rules.profile != Profile::Whatwg) return {};
  std::string reasons = uts46::ProfileReasons(rules, processing, operation, name, converted);
  if (!reasons.empty()) out.resize(start);
  return reasons;
}

// A name that is not settled: the reasons it fails, empty if it converts.
std::string process(const NameRules& rules, Operation operation, std::u16string_view name,
                    std::u16string& out) {
  const uts46::Processing processing = uts46::ProcessingFor(rules);
  const std::size_t start = out.size();
  if (operation == Operation::ToAscii) {
    // The labels kept on this thread are those of the Lookup rules.
    if (rules == NameRules::Uts46 && uts46::EncodeLabelByLabel(name, out)) return {};
    // A right-to-left name, say: ToASCII is ToUnicode's processing with each label encoded
    // after it, and the codec encodes quicker than ICU. Not for a name long enough to go in
    // pieces, which fails on its length or holds what the mapping drops: a second pass over it
    // would cost more than ICU's encoder on what is left.
    if (!goesInPieces(name)) {
      thread_local std::u16string unicode;
      unicode.clear();
      try {
        if (uts46::Process(processing, Operation::ToUnicode, name, unicode) == 0 &&
            appendAce(unicode, out)) {
          return checkProfile(rules, processing, Operation::ToUnicode, name, unicode, out, start);
        }
      } catch (const PunycodeError&) {
        // Too long for the codec: ICU says what is wrong with it.
      }
      out.resize(start);
    }
  }
  const uint32_t errors = uts46::Process(processing, operation, name, out);
  return uts46::Vet(rules, processing, operation, name, out, start, errors);
}

// What the shortcut past ICU makes of `name`, in either encoding: its reasons (empty if it
// converts), or nothing when ICU must judge it.
template <typename Text, typename Out>
std::optional<std::string> settledReasons(const NameRules& rules, Operation operation, Text name,
                                          Out& out) {
  switch (uts46::ConvertSettled(rules, uts46::ProcessingFor(rules), operation, name, out)) {
    case uts46::Settled::Yes:
      return std::string();
    case uts46::Settled::NotIdna2008:
      return uts46::NotIdna2008Reasons(uts46::ProcessingFor(rules), name);
    case uts46::Settled::No:
      break;
  }
  return std::nullopt;
}

// The reasons `name` fails, empty if it converts. A name too long to convert, and one that ICU
// itself fails on, throw.
std::string convert(const NameRules& rules, Operation operation, std::u16string_view name,
                    std::u16string& out) {
  if (auto reasons = settledReasons(rules, operation, name, out)) return *reasons;
  return process(rules, operation, name, out);
}

// ICU is quicker on UTF-16 than on UTF-8, by more than the two conversions cost. A settled
// name is UTF-8 as the shortcut reads it: only the others need the check.
std::string convert(const NameRules& rules, Operation operation, std::string_view name,
                    std::string& out) {
  thread_local std::u16string wide, converted;
  if (auto reasons = settledReasons(rules, operation, name, out)) return *reasons;
  if (CheckUtf8(name, Utf8Input::Whole).invalid) return "not UTF-8";
  checkSize(name.size());
  wide.resize(name.size());
  int32_t length = 0;
  UErrorCode status = U_ZERO_ERROR;
  u_strFromUTF8(wide.data(), static_cast<int32_t>(wide.size()), &length, name.data(),
                static_cast<int32_t>(name.size()), &status);
  check(status);
  wide.resize(static_cast<std::size_t>(length));
  converted.clear();
  std::string reasons = process(rules, operation, wide, converted);
  if (!reasons.empty()) return reasons;
  const std::size_t start = out.size();
  out.resize(start + converted.size() * 3);
  u_strToUTF8(out.data() + start, static_cast<int32_t>(out.size() - start), &length,
              converted.data(), static_cast<int32_t>(converted.size()), &status);
  if (U_FAILURE(status)) out.resize(start);
  check(status);
  out.resize(start + static_cast<std::size_t>(length));
  return {};
}

// The reasons of a name too long to convert say so too.
std::string reasonsOf(const NameRules& rules, Operation operation, std::string_view name,
                      std::string& out) {
  try {
    return convert(rules, operation, name, out);
  } catch (const Uts46Error& error) {
    return error.what();
  }
}

template <typename Unit>
void convertOrThrow(const NameRules& rules, Operation operation,
                    std::basic_string_view<Unit> name, std::basic_string<Unit>& out) {
  const std::string reasons = convert(rules, operation, name, out);
  if (!reasons.empty()) throw Uts46Error(reasons);
}

}  // namespace

namespace uts46 {

uint32_t Process(const Processing& processing, Operation operation, std::u16string_view name,
                 std::u16string& out) {
  if (goesInPieces(name)) return processInPieces(processing, operation, name, out);
  return ProcessWhole(processing, operation, name, out);
}

uint32_t ProcessWhole(const Processing& processing, Operation operation, std::u16string_view name,
                      std::u16string& out) {
  return run(processing, icuFunction(operation), name, out);
}

std::string Vet(const NameRules& rules, const Processing& processing, Operation operation,
                std::u16string_view name, std::u16string& out, std::size_t start,
                uint32_t errors) {
  if (errors != 0) {
    out.resize(start);
    return Reasons(processing, operation, name, errors);
  }
  return checkProfile(rules, processing, operation, name, std::u16string_view(out).substr(start),
                      out, start);
}

uint32_t ProcessLabel(const Processing& processing, Operation operation,
                      std::u16string_view label, std::u16string& out) {
  return run(processing,
             operation == Operation::ToAscii ? uidna_labelToASCII : uidna_labelToUnicode, label,
             out);
}

}  // namespace uts46

void Uts46::ToAscii(std::u16string_view name, std::u16string& out, const NameRules& rules) {
  convertOrThrow(rules, Operation::ToAscii, name, out);
}

void Uts46::ToUnicode(std::u16string_view name, std::u16string& out, const NameRules& rules) {
  convertOrThrow(rules, Operation::ToUnicode, name, out);
}

void Uts46::ToAscii(std::string_view name, std::string& out, const NameRules& rules) {
  convertOrThrow(rules, Operation::ToAscii, name, out);
}

void Uts46::ToUnicode(std::string_view name, std::string& out, const NameRules& rules) {
  convertOrThrow(rules, Operation::ToUnicode, name, out);
}

std::string Uts46::ReasonsToAscii(std::string_view name, std::string& out,
                                  const NameRules& rules) {
  return reasonsOf(rules, Operation::ToAscii, name, out);
}

std::string Uts46::ReasonsToUnicode(std::string_view name, std::string& out,
                                    const NameRules& rules) {
  return reasonsOf(rules, Operation::ToUnicode, name, out);
}

}  // namespace idn
