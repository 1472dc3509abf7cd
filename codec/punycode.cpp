#include "codec/punycode.h"

#include <cstddef>

#include "codec/labels.h"
#include "codec/numbers.h"

namespace idn {

namespace codec {

void fail(const std::string& message) { throw PunycodeError(message); }

void failInvalidDigitValue(int32_t d) { fail("invalid digit value " + std::to_string(d)); }

}  // namespace codec

namespace {

using codec::decodeLabel;
using codec::encodeLabel;

constexpr std::u16string_view ACE_PREFIX = u"xn--";
constexpr char16_t FULL_STOP = u'.';

// Runs `write`, which appends to `out`; if it throws, takes back all it appended.
template <typename Text, typename Write>
void appendAllOrNothing(Text& out, Write write) {
  const std::size_t start = out.size();
  try {
    write();
  } catch (...) {
    out.resize(start);
    throw;
  }
}

bool isSeparator(char16_t c) {
  // RFC 3490 names the ideographic, fullwidth and halfwidth ideographic full stops as dots too.
  return c == FULL_STOP || c == u'\u3002' || c == u'\uFF0E' || c == u'\uFF61';
}

// Appends `convert(label)` for every label of `domain`, empty ones included, with a full stop
// for every separator between them; all of it, or nothing if a label throws.
template <typename Convert>
void convertLabels(std::u16string_view domain, std::u16string& out, Convert convert) {
  appendAllOrNothing(out, [&] {
    std::size_t begin = 0;
    for (std::size_t j = 0; j < domain.size(); ++j) {
      if (isSeparator(domain[j])) {
        convert(domain.substr(begin, j - begin));
        out.push_back(FULL_STOP);
        begin = j + 1;
      }
    }
    convert(domain.substr(begin));
  });
}

bool startsWithAcePrefix(std::u16string_view label) {
  if (label.size() <= ACE_PREFIX.size()) return false;
  for (std::size_t j = 0; j < ACE_PREFIX.size(); ++j) {
    char16_t c = label[j];
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + (u'a' - u'A'));
    if (c != ACE_PREFIX[j]) return false;
  }
  return true;
}

}  // namespace

void Punycode::Encode(std::u16string_view input, std::u16string& out) {
  appendAllOrNothing(out, [&] { encodeLabel(input, out); });
}

std::u16string Punycode::Encode(std::u16string_view input) {
  std::u16string out;
  Encode(input, out);
  return out;
}

void Punycode::Decode(std::u16string_view input, std::u16string& out) {
  appendAllOrNothing(out, [&] { decodeLabel(input, out); });
}

std::u16string Punycode::Decode(std::u16string_view input) {
  std::u16string out;
  Decode(input, out);
  return out;
}

bool Punycode::isIDN(std::u16string_view s) {
  for (char16_t c : s) {
    if (c >= 0x80) return true;
  }
  return false;
}

void Punycode::EncodingDomain(std::u16string_view domain, std::u16string& out) {
  // An all-ASCII name has only '.' for separators and no label to encode: it stays as it is.
  if (!isIDN(domain)) {
    out.append(domain);
    return;
  }
  convertLabels(domain, out, [&out](std::u16string_view label) {
    if (isIDN(label)) {
      out.append(ACE_PREFIX);
      encodeLabel(label, out);
    } else {
      out.append(label);
    }
  });
}

std::u16string Punycode::EncodingDomain(std::u16string_view domain) {
  std::u16string out;
  EncodingDomain(domain, out);
  return out;
}

void Punycode::DecodingDomain(std::u16string_view domain, std::u16string& out) {
  convertLabels(domain, out, [&out](std::u16string_view label) {
    if (startsWithAcePrefix(label)) {
      decodeLabel(label.substr(ACE_PREFIX.size()), out);
    } else {
      out.append(label);
    }
  });
}

std::u16string Punycode::DecodingDomain(std::u16string_view domain) {
  std::u16string out;
  DecodingDomain(domain, out);
  return out;
}

}  // namespace idn
