/*
 * Pairs two UTF-16 lists name by name into CSV text. Both are turned into UTF-8 and split into
 * trimmed names, whose counts are reported even when no table is made. Rows are written only if
 * both lists converted and the counts match.
 */
#include "core/side_by_side.h"

#include <vector>

#include "core/chunk_conversion.h"
#include "text/byte_scan.h"
#include "text/quoting.h"
#include "text/utf8.h"

namespace idn {

namespace {

std::vector<std::string_view> namesOf(std::string_view text) {
  std::vector<std::string_view> names;
  for (std::size_t begin = 0; begin < text.size();) {
    const std::size_t end = begin + FindLineBreak(text.data() + begin, text.size() - begin);
    const std::string_view name = TrimLine(text.substr(begin, end - begin));
    if (!name.empty()) names.push_back(name);
    // A CR LF is one break: in "a\r\nb" `end` is 1 and the next line begins at 3. With no break
    // left, `begin` lands past the text and the loop ends.
    begin = end + (text.substr(end, 2) == "\r\n" ? 2 : 1);
  }
  return names;
}

}  // namespace

SideBySide SideBySideCsv(std::u16string_view unicode, std::u16string_view ascii) {
  std::string unicodeText, asciiText;
  // Written as U+FFFD, the half would pass for a character the list never held.
  const bool unicodeIsText = AppendUtf8FromUtf16(unicode, unicodeText);
  // The call stands before `unicodeIsText`, so that a bad first list does not leave the second
  // unconverted and uncounted.
  const bool text = AppendUtf8FromUtf16(ascii, asciiText) && unicodeIsText;
  const std::vector<std::string_view> left = namesOf(unicodeText), right = namesOf(asciiText);
  SideBySide table{std::nullopt, left.size(), right.size(), !text};
  if (!text || left.size() != right.size()) return table;
  std::string csv = "unicode,ascii\r\n";
  for (std::size_t j = 0; j < left.size(); ++j) {
    AppendCsvField(left[j], csv);
    csv.push_back(',');
    AppendCsvField(right[j], csv);
    csv += "\r\n";
  }
  table.csv = std::move(csv);
  return table;
}

}  // namespace idn
