/*
 * Tells a file's Unicode encoding from its first bytes by matching them against a table of marks,
 * and names each encoding for messages.
 */
#include "files/byte_order_mark.h"

#include <array>

namespace idn {

namespace {

struct Bom {
  std::string_view bytes;
  UnicodeForm form;
};

// UTF-32 LE before UTF-16 LE: FF FE opens both, and a UTF-16 file does not begin with U+0000.
constexpr std::array<Bom, 5> BOMS{{
    {{"\xEF\xBB\xBF", 3}, UnicodeForm::Utf8},
    {{"\xFF\xFE\0\0", 4}, UnicodeForm::Utf32Le},
    {{"\xFF\xFE", 2}, UnicodeForm::Utf16Le},
    {{"\xFE\xFF", 2}, UnicodeForm::Utf16Be},
    {{"\0\0\xFE\xFF", 4}, UnicodeForm::Utf32Be},
}};

}  // namespace

Sniffed SniffByteOrderMark(std::string_view start, bool whole) {
  for (const Bom& bom : BOMS) {
    // FF FE alone is a whole UTF-16 LE mark but also half of the UTF-32 LE one, so it waits for
    // more bytes unless the file ends there. An empty start waits too.
    if (!whole && start.size() < bom.bytes.size() && bom.bytes.starts_with(start)) {
      return {true, false, UnicodeForm::Utf8, 0};
    }
  }
  for (const Bom& bom : BOMS) {
    if (start.starts_with(bom.bytes)) return {false, true, bom.form, bom.bytes.size()};
  }
  return {false, false, UnicodeForm::Utf8, 0};
}

const char* UnicodeFormName(UnicodeForm form) {
  switch (form) {
    case UnicodeForm::Utf8:
      return "UTF-8";
    case UnicodeForm::Utf16Le:
    case UnicodeForm::Utf16Be:
      return "UTF-16";
    case UnicodeForm::Utf32Le:
    case UnicodeForm::Utf32Be:
      return "UTF-32";
  }
  return "";
}

}  // namespace idn
