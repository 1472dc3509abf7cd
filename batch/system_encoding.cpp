#include "batch/system_encoding.h"

#include <cstdio>
#include <memory>

#include "batch/platform.h"
#include "batch/utf8.h"

namespace idn {

namespace {

std::string localeCodeset() {
  const std::string name = LocaleEncoding();
  // The C locale claims plain ASCII, but its users still hand us UTF-8 names; reading those as
  // ASCII would reject every non-ASCII line.
  for (std::string_view ascii : {"", "C", "POSIX", "ANSI_X3.4-1968", "ASCII", "US-ASCII"}) {
    if (name == ascii) return "UTF-8";
  }
  return name;
}

bool namesAreUtf8() {
  return NamesAreUtf8() || SystemEncoding() == "UTF-8" || SystemEncoding() == "utf8";
}

// A character the system's encoding lacks, as \uXXXX (\UXXXXXXXX beyond U+FFFF).
std::string escaped(std::u16string_view units) {
  const char32_t c = units.size() == 2
                         ? 0x10000 + ((char32_t{units[0]} - 0xD800) << 10) + (units[1] - 0xDC00)
                         : units[0];
  char escape[12];
  std::snprintf(escape, sizeof escape, c > 0xFFFF ? "\\U%08X" : "\\u%04X",
                static_cast<unsigned>(c));
  return escape;
}

}  // namespace

const std::string& SystemEncoding() {
  static const std::string encoding = localeCodeset();
  return encoding;
}

std::size_t AppendUtf16FromSystemText(std::string_view bytes, std::u16string& out) {
  std::unique_ptr<SystemDecoder> decoder;
  if (!namesAreUtf8()) {
    try {
      decoder = std::make_unique<SystemDecoder>(SystemEncoding(), std::string());
    } catch (const ListFileError&) {
      // An encoding the system cannot convert: a name is better shown as UTF-8 than not at all.
    }
  }
  if (!decoder) return AppendUtf16FromUtf8(bytes, out, true).consumed;
  return decoder->decode(bytes, out).consumed;
}

std::string MessageInSystemEncoding(std::string_view text) {
  if (namesAreUtf8()) return std::string(text);
  std::u16string units;
  while (!text.empty()) {
    const Utf8Decoded decoded = AppendUtf16FromUtf8(text, units, true);
    text.remove_prefix(decoded.consumed);
    if (decoded.invalid) {
      units += u'\uFFFD';
      text.remove_prefix(1);
    }
  }
  std::string shown;
  try {
    if (AppendInSystemEncoding(units, SystemEncoding(), std::string(), shown)) return shown;
  } catch (const ListFileError&) {
    // A message is better shown in the wrong encoding than not at all.
    std::string utf8;
    AppendUtf8FromUtf16(units, utf8);
    return utf8;
  }
  // One character at a time, to escape just those the encoding lacks.
  shown.clear();
  for (std::size_t j = 0; j < units.size();) {
    const bool pair = units[j] >= 0xD800 && units[j] < 0xDC00 && j + 1 < units.size();
    const std::u16string_view character = std::u16string_view(units).substr(j, pair ? 2 : 1);
    const std::size_t before = shown.size();
    if (!AppendInSystemEncoding(character, SystemEncoding(), std::string(), shown)) {
      shown.resize(before);
      shown += escaped(character);
    }
    j += character.size();
  }
  return shown;
}

}  // namespace idn
