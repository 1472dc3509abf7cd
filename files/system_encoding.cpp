#include "files/system_encoding.h"

#include "platform/process.h"
#include "platform/system_text.h"
#include "text/quoting.h"
#include "text/utf8.h"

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

}  // namespace

const std::string& SystemEncoding() {
  static const std::string encoding = localeCodeset();
  return encoding;
}

// Names and messages: on Windows UTF-8 whatever the code page, as the platform layer speaks
// UTF-16 to the system.
bool SystemTextIsUtf8() {
  return NamesAreUtf8() || SystemEncoding() == "UTF-8" || SystemEncoding() == "utf8";
}

std::size_t AppendUtf16FromSystemText(std::string_view bytes, std::u16string& out) {
  if (SystemTextIsUtf8()) return AppendUtf16FromUtf8(bytes, out, Utf8Input::Whole).consumed;
  try {
    SystemDecoder decoder(SystemEncoding(), "");
    const DecodedBytes decoded = decoder.decode(bytes, out);
    decoder.finish(out);
    return decoded.consumed;
  } catch (const ListFileError&) {
    return AppendUtf16FromUtf8(bytes, out, Utf8Input::Whole).consumed;
  }
}

std::string MessageInSystemEncoding(std::string_view text) {
  if (SystemTextIsUtf8()) return std::string(text);
  std::u16string units;
  // Not UTF-8 after all (a system's reason in its own encoding, say): as it is.
  if (AppendUtf16FromUtf8(text, units, Utf8Input::Whole).consumed < text.size())
    return std::string(text);
  std::string shown;
  try {
    if (AppendInSystemEncoding(units, SystemEncoding(), "", shown)) return shown;
    // Character by character, to escape only what the encoding lacks; ASCII every one holds.
    shown.clear();
    for (std::size_t j = 0; j < units.size();) {
      const bool pair = j + 1 < units.size() && units[j] >= 0xD800 && units[j] <= 0xDBFF &&
                        units[j + 1] >= 0xDC00 && units[j + 1] <= 0xDFFF;
      const std::u16string_view character(units.data() + j, pair ? 2 : 1);
      j += character.size();
      if (character[0] < 0x80) {
        shown += static_cast<char>(character[0]);
        continue;
      }
      std::string bytes;
      if (AppendInSystemEncoding(character, SystemEncoding(), "", bytes)) {
        shown += bytes;
        continue;
      }
      const char32_t c =
          pair ? 0x10000 + ((char32_t{character[0]} - 0xD800) << 10) + (character[1] - 0xDC00)
               : character[0];
      AppendCodePointEscape(c, shown);
    }
    return shown;
  } catch (const ListFileError&) {
    // No converter to the locale's encoding: a message is better shown in UTF-8 than not at all.
    return std::string(text);
  }
}

}  // namespace idn
