// Decode and DecodingDomain on any UTF-16, and on any bytes as UTF-8: the codec's error is the
// only way out, and the two forms agree.
#include <cstddef>
#include <cstdint>
#include <string>

#include "codec/punycode.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/utf8_forms.h"

using idn::fuzz::check;

namespace {

// The part after the last delimiter is digits, which decoding takes in either case; the encoder
// writes them in lower case.
std::u16string lowerDigits(std::u16string_view label) {
  std::u16string text(label);
  const std::size_t delimiter = text.rfind(u'-');
  for (std::size_t j = delimiter == std::u16string::npos ? 0 : delimiter + 1; j < text.size();
       ++j) {
    if (text[j] >= u'A' && text[j] <= u'Z') text[j] = static_cast<char16_t>(text[j] + 32);
  }
  return text;
}

bool holdsSurrogatePair(std::u16string_view text) {
  for (std::size_t j = 0; j + 1 < text.size(); ++j) {
    if (text[j] >= 0xD800 && text[j] <= 0xDBFF && text[j + 1] >= 0xDC00 && text[j + 1] <= 0xDFFF) {
      return true;
    }
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::u16string input = idn::fuzz::unitsFrom(data, size);
  const std::u16string before = u"kept";

  std::u16string out = before;
  try {
    idn::Punycode::Decode(input, out);
    const std::u16string decoded = out.substr(before.size());
    // Every number has one spelling in Punycode, so a label that decodes is the encoding of
    // what it decodes to, up to the case of its digits. The one exception is on purpose: a
    // high and a low surrogate decoded side by side, as old encoders that counted UTF-16 units
    // wrote a character beyond U+FFFF, read back as that character, whose encoding differs.
    if (!holdsSurrogatePair(decoded)) {
      check(idn::Punycode::Encode(decoded) == lowerDigits(input));
    }
  } catch (const idn::PunycodeError&) {
    check(out == before);  // a failed decode leaves the caller's buffer alone
  }

  out = before;
  try {
    idn::Punycode::DecodingDomain(input, out);
  } catch (const idn::PunycodeError&) {
    check(out == before);
  }

  const auto decode = [](auto label, auto& text) { idn::Punycode::Decode(label, text); };
  const auto decodeName = [](auto name, auto& text) { idn::Punycode::DecodingDomain(name, text); };
  idn::fuzz::checkSameOnUtf8(input, decode);
  idn::fuzz::checkSameOnUtf8(input, decodeName);
  // The same bytes as UTF-8, which they mostly are not: errors only, and no crash.
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::string ignored;
  idn::fuzz::errorOf(bytes, decode, ignored);
  idn::fuzz::errorOf(bytes, decodeName, ignored);
  if (const std::optional<std::u16string> text = idn::fuzz::utf16(bytes)) {
    idn::fuzz::checkSameOnUtf8(*text, decode);
    idn::fuzz::checkSameOnUtf8(*text, decodeName);
  }
  return 0;
}
