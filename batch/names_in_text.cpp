/*
 * Rewrites a line of UTF-8 text with the domain names in it converted. ConvertNamesInLine pulls
 * spans one at a time from NameFinder::next and copies the text between them unchanged. The finder
 * cuts the line into runs of name characters and full stops, as characterAt classifies them, and
 * offers a run unless it is a URL scheme or stands before an address's "@"; after a scheme it
 * offers the host instead. Its position and the result of its last address scan carry over between
 * calls, so spans come left to right and never overlap.
 */
#include "batch/names_in_text.h"

#include <array>
#include <cstdint>

namespace idn {

namespace {

#include "batch/character_classes_table.inc"

// Other has to stay first: value-initialised entries of ASCII_KINDS take the value zero.
enum class Kind : std::uint8_t { Other, NameCharacter, FullStop };

struct Character {
  Kind kind;
  std::size_t width;  // in bytes
};

constexpr std::string_view SCHEME_END = "://";
constexpr std::string_view ACE_PREFIX = "xn--";
// The ideographic, fullwidth and halfwidth full stops, all three bytes long in UTF-8.
constexpr std::string_view WIDE_FULL_STOPS[] = {"\xE3\x80\x82", "\xEF\xBC\x8E", "\xEF\xBD\xA1"};
constexpr std::size_t WIDE_FULL_STOP_SIZE = 3;

// ASCII signs an address may hold before its "@" besides letters, digits and dots; "/", "?",
// "#", "|", "^" and "$" are left out, as URLs, comments and blocklist rules use them around names.
constexpr std::string_view ADDRESS_SIGNS = "!%&'*+=`{}~";
// Printable ASCII that cannot stand in a URL unescaped, so it ends one.
constexpr std::string_view NOT_IN_URL = "\"<>\\^`{|}";
constexpr std::string_view AUTHORITY_END = "/?#";

constexpr std::array<Kind, 128> ASCII_KINDS = [] {
  std::array<Kind, 128> kinds{};
  for (char c = '0'; c <= '9'; ++c) kinds[c] = Kind::NameCharacter;
  for (char c = 'a'; c <= 'z'; ++c) kinds[c] = kinds[c - 'a' + 'A'] = Kind::NameCharacter;
  kinds['-'] = kinds['_'] = Kind::NameCharacter;
  kinds['.'] = Kind::FullStop;
  return kinds;
}();

// Two-step bit lookup: the high bits pick a block, the next two a 64-bit word, the low six a bit.
// U+00E9 reads word 3, bit 41 of the block for page 0. Callers must pass at most U+10FFFF, which
// characterAt checks first.
bool endsName(char32_t c) { return (BLOCKS[BLOCK_OF[c >> 8]][(c >> 6) & 3] >> (c & 63)) & 1; }

// Bytes that are not UTF-8 cannot reach here from a list file; should any, each is one
// character that is no part of a name and stays as it is.
Character characterAt(std::string_view line, std::size_t i) {
  const unsigned char lead = static_cast<unsigned char>(line[i]);
  if (lead < 0x80) return {ASCII_KINDS[lead], 1};
  constexpr Character NOT_UTF8 = {Kind::Other, 1};
  std::size_t width;
  char32_t c;
  // 0xC0 and 0xC1 could only start overlong forms of ASCII, so the range check after decoding
  // needs no case for width 2.
  if (lead >= 0xC2 && lead < 0xE0) {
    width = 2, c = lead & 0x1F;
  } else if (lead >= 0xE0 && lead < 0xF0) {
    width = 3, c = lead & 0x0F;
  } else if (lead >= 0xF0 && lead < 0xF5) {
    width = 4, c = lead & 0x07;
  } else {
    return NOT_UTF8;
  }
  if (i + width > line.size()) return NOT_UTF8;
  for (std::size_t k = 1; k < width; ++k) {
    const unsigned char next = static_cast<unsigned char>(line[i + k]);
    if ((next & 0xC0) != 0x80) return NOT_UTF8;
    c = (c << 6) | (next & 0x3F);
  }
  // Rejects overlong forms, surrogates and values past U+10FFFF. For example, E0 80 AF decodes to
  // 0x2F, below 0x800, so its lead byte counts as a lone Other.
  if ((width == 3 && (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF))) ||
      (width == 4 && (c < 0x10000 || c > 0x10FFFF))) {
    return NOT_UTF8;
  }
  if (c == 0x3002 || c == 0xFF0E || c == 0xFF61) return {Kind::FullStop, width};
  return {endsName(c) ? Kind::Other : Kind::NameCharacter, width};
}

bool isWideFullStop(std::string_view three) {
  for (const std::string_view stop : WIDE_FULL_STOPS) {
    if (three == stop) return true;
  }
  return false;
}

// The size of the full stop that `text` starts or (with `atEnd`) ends with, or 0.
std::size_t fullStopAt(std::string_view text, bool atEnd) {
  if (text.empty()) return 0;
  if ((atEnd ? text.back() : text.front()) == '.') return 1;
  if (text.size() < WIDE_FULL_STOP_SIZE) return 0;
  const std::size_t from = atEnd ? text.size() - WIDE_FULL_STOP_SIZE : 0;
  return isWideFullStop(text.substr(from, WIDE_FULL_STOP_SIZE)) ? WIDE_FULL_STOP_SIZE : 0;
}

bool isOneOf(char c, std::string_view set) { return set.find(c) != set.npos; }

bool startsWithAcePrefix(std::string_view label) {
  if (label.size() < ACE_PREFIX.size()) return false;
  for (std::size_t j = 0; j < ACE_PREFIX.size(); ++j) {
    char c = label[j];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
    if (c != ACE_PREFIX[j]) return false;
  }
  return true;
}

// `c` must be the character at `i`. Bytes of 0x80 and up fail one of the two comparisons whether
// char is signed or not, so a non-ASCII character of kind Other ends the URL.
bool inUrl(std::string_view line, std::size_t i, const Character& c) {
  if (c.kind != Kind::Other) return true;
  const char byte = line[i];
  return byte > ' ' && byte < 0x7F && !isOneOf(byte, NOT_IN_URL);
}

// Counts characters up to a byte position, moving forward only.
class ColumnCounter {
 public:
  explicit ColumnCounter(std::string_view line) : line(line) {}

  // Resumes from the last position, so a whole line costs one pass; positions must not decrease.
  // Continuation bytes are not counted: in "é ü.x" byte 3 is column 3.
  std::size_t columnAt(std::size_t position) {
    for (; at < position; ++at) {
      if ((static_cast<unsigned char>(line[at]) & 0xC0) != 0x80) ++column;
    }
    return column;
  }

 private:
  std::string_view line;
  std::size_t at = 0;
  std::size_t column = 1;
};

}  // namespace

bool NameFinder::next(NameSpan& span) {
  while (at < line.size()) {
    const Character c = characterAt(line, at);
    if (c.kind == Kind::Other) {
      at += c.width;
      continue;
    }
    const std::size_t begin = at;
    const std::size_t end = runEnd(at);
    at = end;
    if (isScheme(begin, end) && line.substr(end, SCHEME_END.size()) == SCHEME_END) {
      std::size_t host = 0;
      const std::size_t authority = authorityEnd(end + SCHEME_END.size(), host);
      // Skips the path and query even when the host is not wanted, so a file name in them is not
      // taken for a domain name.
      at = urlEnd(authority);
      if (host < authority && characterAt(line, host).kind != Kind::Other &&
          offer(host, runEnd(host), span)) {
        return true;
      }
      continue;
    }
    if (!beforeAddressSign(begin, end) && offer(begin, end, span)) return true;
  }
  return false;
}

std::size_t NameFinder::runEnd(std::size_t i) const {
  while (i < line.size()) {
    const Character c = characterAt(line, i);
    if (c.kind == Kind::Other) break;
    i += c.width;
  }
  return i;
}

// The run must not be empty. A run such as "éhttp" is no scheme, so what follows its "://" is
// scanned as ordinary text.
bool NameFinder::isScheme(std::size_t begin, std::size_t end) const {
  const char first = line[begin];
  if (!((first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z'))) return false;
  for (std::size_t j = begin; j < end; ++j) {
    if (static_cast<unsigned char>(line[j]) >= 0x80 || line[j] == '_') return false;
  }
  return true;
}

bool NameFinder::beforeAddressSign(std::size_t begin, std::size_t end) {
  if (begin >= addressEnd) {
    std::size_t k = end;
    while (k < line.size()) {
      const Character c = characterAt(line, k);
      if (c.kind == Kind::Other && !isOneOf(line[k], ADDRESS_SIGNS)) break;
      k += c.width;
    }
    addressEnd = k;
    beforeAt = k < line.size() && line[k] == '@';
  }
  return beforeAt;
}

// Where the authority starting at `i` ends; `host` is set to where its host starts, after the
// last "@".
std::size_t NameFinder::authorityEnd(std::size_t i, std::size_t& host) const {
  host = i;
  while (i < line.size()) {
    const Character c = characterAt(line, i);
    if (!inUrl(line, i, c) || isOneOf(line[i], AUTHORITY_END)) break;
    if (line[i] == '@') host = i + 1;
    i += c.width;
  }
  return i;
}

std::size_t NameFinder::urlEnd(std::size_t i) const {
  while (i < line.size()) {
    const Character c = characterAt(line, i);
    if (!inUrl(line, i, c)) break;
    i += c.width;
  }
  return i;
}

bool NameFinder::offer(std::size_t begin, std::size_t end, NameSpan& span) const {
  std::string_view name = line.substr(begin, end - begin);
  while (const std::size_t size = fullStopAt(name, false)) name.remove_prefix(size);
  while (const std::size_t size = fullStopAt(name, true)) name.remove_suffix(size);
  if (name.empty() || !wanted(name)) return false;
  // Trimming moved the start of `name`, so the offset is measured from the line and not taken from
  // `begin`.
  span = NameSpan{static_cast<std::size_t>(name.data() - line.data()), name.size()};
  return true;
}

// Steps byte by byte, which cannot match a stop inside a character, as wide stops begin with a
// lead byte. A wide stop separates labels but does not count as a character outside ASCII, so
// Encode leaves "a。b" alone. The last label is tested when `j` reaches the end, before the loop
// breaks.
bool NameFinder::wanted(std::string_view name) const {
  bool severalLabels = false;
  bool outsideAscii = false;
  bool ace = false;
  std::size_t label = 0;
  for (std::size_t j = 0;;) {
    const std::size_t stop = j < name.size() ? fullStopAt(name.substr(j), false) : 0;
    if (j < name.size() && stop == 0) {
      outsideAscii = outsideAscii || static_cast<unsigned char>(name[j]) >= 0x80;
      ++j;
      continue;
    }
    ace = ace || startsWithAcePrefix(name.substr(label, j - label));
    if (j == name.size()) break;
    severalLabels = true;
    j += stop;
    label = j;
  }
  return direction == Direction::Encode ? severalLabels && outsideAscii : ace;
}

bool ConvertNamesInLine(std::string_view line, Direction direction, const NameConversion& convert,
                        std::string& out, std::vector<NameError>& errors) {
  bool converted = true;
  std::size_t copied = 0;
  ColumnCounter columns(line);
  NameFinder finder(line, direction);
  NameSpan span{};
  std::string reason;
  while (finder.next(span)) {
    out.append(line.substr(copied, span.begin - copied));
    const std::string_view name = line.substr(span.begin, span.size);
    if (!convert(name, out, reason)) {
      // Relies on a failed `convert` having added nothing to `out`; otherwise the original name
      // would follow a partial result.
      out.append(name);
      errors.push_back(NameError{columns.columnAt(span.begin), std::string(name), reason});
      converted = false;
    }
    copied = span.begin + span.size;
  }
  out.append(line.substr(copied));
  return converted;
}

}  // namespace idn
