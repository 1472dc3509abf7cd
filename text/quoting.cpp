#include "text/quoting.h"

#include <cstdio>

#include "text/utf8.h"

namespace idn {

namespace {

// Controls; the line and paragraph separators, which a text box lays out as line breaks; and
// every bidirectional control: embeddings, overrides, isolates and the three marks.
bool needsEscape(char16_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F ||
         (c >= 0x2028 && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

}  // namespace

std::string QuoteForMessage(std::u16string_view text, std::size_t maxUnits) {
  std::size_t cut = text.size();
  if (cut > maxUnits) {
    cut = maxUnits;
    if (cut > 0 && text[cut - 1] >= 0xD800 && text[cut - 1] <= 0xDBFF) --cut;  // keep a pair whole
  }
  std::string shown;
  std::size_t plain = 0;
  for (std::size_t j = 0; j <= cut; ++j) {
    if (j < cut && !needsEscape(text[j])) continue;
    AppendUtf8FromUtf16(text.substr(plain, j - plain), shown);
    if (j < cut) {
      char escape[8];
      std::snprintf(escape, sizeof escape, text[j] < 0x100 ? "\\x%02X" : "\\u%04X",
                    static_cast<unsigned>(text[j]));
      shown += escape;
    }
    plain = j + 1;
  }
  return cut < text.size() ? shown + "..." : shown;
}

}  // namespace idn
