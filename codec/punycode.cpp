#include "codec/punycode.h"

#include <algorithm>
#include <cstddef>

#include "codec/labels.h"
#include "codec/numbers.h"
#include "codec/unicode.h"
#include "text/byte_scan.h"
#include "text/name_text.h"

namespace idn {

namespace codec {

void fail(const std::string& message) { throw PunycodeError(message); }

void failInvalidDigitValue(int32_t d) { fail("invalid digit value " + std::to_string(d)); }

void failNotUtf8(std::size_t position) {
  fail("invalid input: not UTF-8 at byte " + std::to_string(position) + " of the label");
}

void failLoneSurrogate(char32_t unit) {
  fail("holds a lone surrogate " + CodePointName(unit) + ", which is not text");
}

}  // namespace codec

namespace {

using codec::decodeLabel;
using codec::encodeLabel;

template <typename Unit>
using Text = std::basic_string<Unit>;
template <typename Unit>
using View = std::basic_string_view<Unit>;

constexpr char FULL_STOP = '.';
// The longest ACE label whose numbers are certain to be far from the codec's limits.
constexpr std::size_t LONGEST_LABEL = 63;
constexpr char32_t LOWEST_WIDE_STOP = 0x3002;
// A surrogate pair ends in a low surrogate: no label decoded to characters below it holds one.
constexpr char32_t LOWEST_LOW_SURROGATE = 0xDC00;

// Whether decoded UTF-8 holds a wide full stop; most bytes lead none.
bool holdsWideStop(std::string_view decoded) {
  for (std::size_t j = 0;; ++j) {
    j += FindLabelEnd(decoded.data() + j, decoded.size() - j).at;
    if (j >= decoded.size()) return false;
    if (FullStopAt(decoded, j) > 1) return true;
  }
}

// Whether a decoded label encodes back to the ACE label it came from, where it holds a character
// beyond U+FFFF: decoded to UTF-8, a high and a low surrogate side by side became one such, whose
// own ACE label is another ("xn--n88b7bup47t" and "xn--n88b7bt448j" are both "\U000212D4\uD7DE
// \uD7BF"). Only the label of a character beyond U+FFFF is encoded again.
bool encodesBackTo(std::string_view label, std::string_view decoded) {
  if (std::none_of(decoded.begin(), decoded.end(),
                   [](char c) { return static_cast<unsigned char>(c) >= 0xF0; })) {
    return true;
  }
  std::string again;
  encodeLabel(decoded, again);
  return again == label.substr(ACE_PREFIX.size());
}

// Whether an ACE label of an ASCII name is written as the encoder writes it (see
// DecodingOwnAsciiForm), but for the full stops it may decode to; `capitals` if the name holds
// any.
bool encoderWrites(std::string_view label, bool capitals) {
  return label.size() <= LONGEST_LABEL && label.back() != '-' &&
         (!capitals || FindUpperAscii(label.data(), label.size()) == label.size());
}

template <typename Unit>
bool isIdn(View<Unit> s) {
  for (const Unit c : s) {
    if (static_cast<std::make_unsigned_t<Unit>>(c) >= 0x80) return true;
  }
  return false;
}
bool isIdn(std::string_view s) { return FindNonAscii(s.data(), s.size()) != s.size(); }

// Runs `write`, which appends to `out`; if it throws, takes back all it appended.
template <typename Unit, typename Write>
void appendAllOrNothing(Text<Unit>& out, Write write) {
  const std::size_t start = out.size();
  try {
    write();
  } catch (...) {
    out.resize(start);
    throw;
  }
}

// Appends `convert(label, nonAscii)` for every label of `domain`, empty ones included, with a
// full stop for every separator between them; `nonAscii` if the label holds a character that is
// not ASCII.
template <typename Unit, typename Convert>
void convertLabels(View<Unit> domain, Text<Unit>& out, Convert convert) {
  std::size_t begin = 0;
  for (std::size_t j = 0; j < domain.size(); ++j) {
    if (const std::size_t separator = FullStopAt(domain, j)) {
      const View<Unit> label = domain.substr(begin, j - begin);
      convert(label, isIdn(label));
      out.push_back(FULL_STOP);
      j += separator - 1;
      begin = j + 1;
    }
  }
  const View<Unit> label = domain.substr(begin);
  convert(label, isIdn(label));
}

// The same on UTF-8, where a vector scan finds the places a label may end: a full stop, or E3 or
// EF, which lead the wide ones, and whether the label holds a byte that is not ASCII.
template <typename Convert>
void convertLabels(std::string_view domain, std::string& out, Convert convert) {
  std::size_t begin = 0;
  bool nonAscii = false;
  for (std::size_t j = 0;;) {
    const LabelEnd end = FindLabelEnd(domain.data() + j, domain.size() - j);
    j += end.at;
    nonAscii = nonAscii || end.nonAscii;
    if (j == domain.size()) break;
    const std::size_t separator = FullStopAt(domain, j);
    if (separator == 0) {  // a character led by E3 or EF
      nonAscii = true;
      ++j;
      continue;
    }
    convert(domain.substr(begin, j - begin), nonAscii);
    out.push_back(FULL_STOP);
    j += separator;
    begin = j;
    nonAscii = false;
  }
  convert(domain.substr(begin), nonAscii);
}

template <typename Unit>
void encodingDomain(View<Unit> domain, Text<Unit>& out) {
  // An all-ASCII name has only '.' for separators and no label to encode: it stays as it is.
  if (!isIdn(domain)) {
    out.append(domain);
    return;
  }
  appendAllOrNothing(out, [&] {
    convertLabels(domain, out, [&out](View<Unit> label, bool nonAscii) {
      if (nonAscii) {
        if constexpr (sizeof(Unit) == 1) {
          out.append(ACE_PREFIX);  // a range append would build a string for it first
        } else {
          out.append(ACE_PREFIX.begin(), ACE_PREFIX.end());
        }
        encodeLabel(label, out);
      } else {
        out.append(label);
      }
    });
  });
}

// Calls `decoded(label, highest, start)` for each ACE label it decodes, with the highest code
// point decodeLabel() gave and where in `out` the decoded label starts.
template <typename Unit, typename Decoded>
void decodingDomain(View<Unit> domain, Text<Unit>& out, Decoded decoded) {
  appendAllOrNothing(out, [&] {
    convertLabels(domain, out, [&out, &decoded](View<Unit> label, bool) {
      const std::size_t start = out.size();
      if (IsAceLabel(label)) {
        decoded(label, decodeLabel(label.substr(ACE_PREFIX.size()), out), start);
      } else {
        out.append(label);
      }
      // Label by label, so the first that fails is the one reported. Writing UTF-8 has refused
      // a lone surrogate already.
      if constexpr (sizeof(Unit) == 2) codec::requireNoLoneSurrogate(View<Unit>(out).substr(start));
    });
  });
}

// The value forms of the appending ones.
template <typename Unit, void (*Append)(View<Unit>, Text<Unit>&)>
Text<Unit> appended(View<Unit> input) {
  Text<Unit> out;
  Append(input, out);
  return out;
}

}  // namespace

void Punycode::Encode(std::u16string_view input, std::u16string& out) {
  appendAllOrNothing(out, [&] { encodeLabel(input, out); });
}
void Punycode::Encode(std::string_view input, std::string& out) {
  appendAllOrNothing(out, [&] { encodeLabel(input, out); });
}

void Punycode::Decode(std::u16string_view input, std::u16string& out) {
  appendAllOrNothing(out, [&] { decodeLabel(input, out); });
}
void Punycode::Decode(std::string_view input, std::string& out) {
  appendAllOrNothing(out, [&] { decodeLabel(input, out); });
}

void Punycode::EncodingDomain(std::u16string_view domain, std::u16string& out) {
  encodingDomain(domain, out);
}
void Punycode::EncodingDomain(std::string_view domain, std::string& out) {
  encodingDomain(domain, out);
}

void Punycode::DecodingDomain(std::u16string_view domain, std::u16string& out) {
  decodingDomain(domain, out, [](std::u16string_view, char32_t, std::size_t) {});
}
void Punycode::DecodingDomain(std::string_view domain, std::string& out) {
  decodingDomain(domain, out, [](std::string_view, char32_t, std::size_t) {});
}

// An ASCII name, whose separators are all '.', is its own ASCII form when each ACE label is
// written as the encoder writes it: in lower case, with something after its last '-' (or the
// decoded label would be ASCII, which the encoder leaves alone), short enough that no number in
// it is near the limits, and decoded to no full stop. The digits of a number and the order of
// the insertions leave the decoder no other choice.
bool Punycode::DecodingOwnAsciiForm(std::string_view domain, std::string& out) {
  // Most names hold no capital, which only an ACE label may not: those are looked for in each
  // ACE label only in a name that holds one.
  const std::size_t mark = FindNonAsciiOrUpper(domain.data(), domain.size());
  const bool capitals = mark < domain.size();
  bool ownForm = !capitals || !isIdn(domain.substr(mark));
  decodingDomain(domain, out, [&](std::string_view label, char32_t highest, std::size_t start) {
    const std::string_view decoded = std::string_view(out).substr(start);
    ownForm = ownForm && encoderWrites(label, capitals) &&
              (highest < LOWEST_WIDE_STOP || !holdsWideStop(decoded)) &&
              (highest < LOWEST_LOW_SURROGATE || encodesBackTo(label, decoded));
  });
  return ownForm;
}

bool Punycode::IsOwnAsciiForm(std::string_view domain, std::string_view decoded) {
  const std::size_t mark = FindNonAsciiOrUpper(domain.data(), domain.size());
  const bool capitals = mark < domain.size();
  if (capitals && isIdn(domain.substr(mark))) return false;
  bool aceLabels = false;
  for (std::size_t begin = 0; begin <= domain.size();) {
    const std::size_t end = std::min(domain.find(FULL_STOP, begin), domain.size());
    const std::string_view label = domain.substr(begin, end - begin);
    if (IsAceLabel(label)) {
      if (!encoderWrites(label, capitals)) return false;
      aceLabels = true;
    }
    begin = end + 1;
  }
  if (!aceLabels) return true;
  if (holdsWideStop(decoded)) return false;
  // Without a wide full stop, the decoded labels stand between the same '.'s as the name's.
  for (std::size_t begin = 0, at = 0; begin <= domain.size();) {
    if (at > decoded.size()) return false;  // not `domain` decoded after all
    const std::size_t end = std::min(domain.find(FULL_STOP, begin), domain.size());
    const std::size_t decodedEnd = std::min(decoded.find(FULL_STOP, at), decoded.size());
    const std::string_view label = domain.substr(begin, end - begin);
    const std::string_view shown = decoded.substr(at, decodedEnd - at);
    if (IsAceLabel(label) && shown != label && !encodesBackTo(label, shown)) return false;
    begin = end + 1;
    at = decodedEnd + 1;
  }
  return true;
}

std::u16string Punycode::Encode(std::u16string_view input) {
  return appended<char16_t, Encode>(input);
}
std::string Punycode::Encode(std::string_view input) { return appended<char, Encode>(input); }
std::u16string Punycode::Decode(std::u16string_view input) {
  return appended<char16_t, Decode>(input);
}
std::string Punycode::Decode(std::string_view input) { return appended<char, Decode>(input); }
std::u16string Punycode::EncodingDomain(std::u16string_view domain) {
  return appended<char16_t, EncodingDomain>(domain);
}
std::string Punycode::EncodingDomain(std::string_view domain) {
  return appended<char, EncodingDomain>(domain);
}
std::u16string Punycode::DecodingDomain(std::u16string_view domain) {
  return appended<char16_t, DecodingDomain>(domain);
}
std::string Punycode::DecodingDomain(std::string_view domain) {
  return appended<char, DecodingDomain>(domain);
}

bool Punycode::isIDN(std::u16string_view s) { return isIdn(s); }
bool Punycode::isIDN(std::string_view s) { return isIdn(s); }

}  // namespace idn
