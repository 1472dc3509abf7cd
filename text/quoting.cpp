#include "text/quoting.h"

#include <cstdio>

#include "text/utf8.h"

namespace idn {

namespace {

// Controls; the line and paragraph separators, which a text box lays out as line breaks; and
// every bidirectional control: embeddings, overrides, isolates and the three marks.
bool needsEscape(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F ||
         (c >= 0x2028 && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

}  // namespace

void AppendQuotedForMessage(std::u16string_view text, std::size_t maxUnits, std::string& out,
                            std::u32string_view alsoEscaped) {
  std::size_t cut = text.size();
  if (cut > maxUnits) {
    cut = maxUnits;
    if (cut > 0 && text[cut - 1] >= 0xD800 && text[cut - 1] <= 0xDBFF) --cut;  // keep a pair whole
  }
  // Printable ASCII, most of any name, is passed over at once unless a caller escapes some.
  const bool asciiPlain = alsoEscaped.empty();
  std::size_t plain = 0;
  for (std::size_t j = 0; j < cut;) {
    const std::size_t at = j;
    char32_t c = text[j++];
    if (asciiPlain && c >= 0x20 && c < 0x7F) continue;
    if (c >= 0xD800 && c <= 0xDBFF && j < cut && text[j] >= 0xDC00 && text[j] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[j++] - 0xDC00);
    }
    if (!needsEscape(c) && alsoEscaped.find(c) == std::u32string_view::npos) continue;
    AppendUtf8FromUtf16(text.substr(plain, at - plain), out);
    AppendCodePointEscape(c, out);
    plain = j;
  }
  AppendUtf8FromUtf16(text.substr(plain, cut - plain), out);
  if (cut < text.size()) out += "...";
}

void AppendCodePointEscape(char32_t c, std::string& out) {
  char escape[12];
  std::snprintf(escape, sizeof escape, c > 0xFFFF ? "\\U%08X" : "\\u%04X",
                static_cast<unsigned>(c));
  out += escape;
}

std::string QuoteForMessage(std::u16string_view text, std::size_t maxUnits,
                            std::u32string_view alsoEscaped) {
  std::string shown;
  AppendQuotedForMessage(text, maxUnits, shown, alsoEscaped);
  return shown;
}

void AppendCsvField(std::string_view field, std::string& out) {
  if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
    out.append(field);
    return;
  }
  out.push_back('"');
  for (std::size_t quote; (quote = field.find('"')) != std::string_view::npos;) {
    out.append(field.substr(0, quote + 1)).push_back('"');
    field.remove_prefix(quote + 1);
  }
  out.append(field).push_back('"');
}

}  // namespace idn
