#include "batch/names_in_text.h"

#include <cstdint>

namespace idn {

namespace {

#include "batch/character_classes_table.inc"

enum class Kind : std::uint8_t { Other, NameCharacter, FullStop };

struct Character {
  Kind kind;
  std::size_t width;  // in UTF-16 units
};

constexpr std::u16string_view SCHEME_END = u"://";
constexpr std::u16string_view ACE_PREFIX = u"xn--";

bool endsName(char32_t c) { return (BLOCKS[BLOCK_OF[c >> 8]][(c >> 6) & 3] >> (c & 63)) & 1; }

bool isFullStop(char16_t c) {
  return c == u'.' || c == u'\u3002' || c == u'\uFF0E' || c == u'\uFF61';
}

Kind asciiKind(char16_t c) {
  if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
      c == u'-' || c == u'_') {
    return Kind::NameCharacter;
  }
  return c == u'.' ? Kind::FullStop : Kind::Other;
}

// A lone surrogate is no character at all, so it ends a name and is copied as it stands.
Character characterAt(std::u16string_view line, std::size_t i) {
  const char16_t c = line[i];
  if (c < 0x80) return {asciiKind(c), 1};
  if (c < 0xD800 || c > 0xDFFF) {
    if (isFullStop(c)) return {Kind::FullStop, 1};
    return {endsName(c) ? Kind::Other : Kind::NameCharacter, 1};
  }
  if (c <= 0xDBFF && i + 1 < line.size() && line[i + 1] >= 0xDC00 && line[i + 1] <= 0xDFFF) {
    const char32_t point = 0x10000 + ((char32_t{c} - 0xD800) << 10) + (line[i + 1] - 0xDC00);
    return {endsName(point) ? Kind::Other : Kind::NameCharacter, 2};
  }
  return {Kind::Other, 1};
}

bool isAscii(char16_t c) { return c < 0x80; }

bool isOneOf(char16_t c, std::u16string_view set) { return set.find(c) != set.npos; }

// ASCII signs an address may hold before its "@" besides letters, digits and dots; "/", "?",
// "#", "|", "^" and "$" are left out, as URLs, comments and blocklist rules use them around names.
constexpr std::u16string_view ADDRESS_SIGNS = u"!%&'*+=`{}~";
// Printable ASCII that cannot stand in a URL unescaped, so it ends one.
constexpr std::u16string_view NOT_IN_URL = u"\"<>\\^`{|}";
constexpr std::u16string_view AUTHORITY_END = u"/?#";

bool startsWithAcePrefix(std::u16string_view label) {
  if (label.size() < ACE_PREFIX.size()) return false;
  for (std::size_t j = 0; j < ACE_PREFIX.size(); ++j) {
    char16_t c = label[j];
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + (u'a' - u'A'));
    if (c != ACE_PREFIX[j]) return false;
  }
  return true;
}

class Scanner {
 public:
  Scanner(std::u16string_view line, Direction direction, const std::function<void(NameSpan)>& found)
      : line(line), direction(direction), found(found) {}

  void scan() {
    std::size_t i = 0;
    while (i < line.size()) {
      const Character c = characterAt(line, i);
      if (c.kind == Kind::Other) {
        i += c.width;
        continue;
      }
      const std::size_t end = runEnd(i);
      if (isScheme(i, end) && line.substr(end, SCHEME_END.size()) == SCHEME_END) {
        i = skipUrl(end + SCHEME_END.size());
        continue;
      }
      if (!beforeAddressSign(i)) offer(i, end);
      i = end;
    }
  }

 private:
  std::size_t runEnd(std::size_t i) const {
    while (i < line.size()) {
      const Character c = characterAt(line, i);
      if (c.kind == Kind::Other) break;
      i += c.width;
    }
    return i;
  }

  bool isScheme(std::size_t begin, std::size_t end) const {
    const char16_t first = line[begin];
    if (!((first >= u'a' && first <= u'z') || (first >= u'A' && first <= u'Z'))) return false;
    for (std::size_t j = begin; j < end; ++j) {
      if (!isAscii(line[j]) || line[j] == u'_') return false;
    }
    return true;
  }

  // True if the run at `begin` belongs to the part of an e-mail address before its "@". The
  // stretch of address characters found last is remembered, so each character is looked at
  // once however many runs it holds.
  bool beforeAddressSign(std::size_t begin) {
    if (begin >= addressEnd) {
      std::size_t k = begin;
      while (k < line.size()) {
        const Character c = characterAt(line, k);
        if (c.kind == Kind::Other && !isOneOf(line[k], ADDRESS_SIGNS)) break;
        k += c.width;
      }
      addressEnd = k;
      beforeAt = k < line.size() && line[k] == u'@';
    }
    return beforeAt;
  }

  bool inUrl(std::size_t i, const Character& c) const {
    if (c.kind != Kind::Other) return true;
    const char16_t unit = line[i];
    return unit > u' ' && unit < 0x7F && !isOneOf(unit, NOT_IN_URL);
  }

  // Offers the host of a URL whose "scheme://" ends before `at`, and returns where it ends.
  std::size_t skipUrl(std::size_t at) {
    std::size_t host = at;
    std::size_t i = at;
    while (i < line.size()) {
      const Character c = characterAt(line, i);
      if (!inUrl(i, c) || isOneOf(line[i], AUTHORITY_END)) break;
      if (line[i] == u'@') host = i + 1;
      i += c.width;
    }
    if (host < i && characterAt(line, host).kind != Kind::Other) offer(host, runEnd(host));
    while (i < line.size()) {
      const Character c = characterAt(line, i);
      if (!inUrl(i, c)) break;
      i += c.width;
    }
    return i;
  }

  void offer(std::size_t begin, std::size_t end) {
    while (begin < end && isFullStop(line[begin])) ++begin;
    while (end > begin && isFullStop(line[end - 1])) --end;
    if (begin == end) return;
    if (wanted(line.substr(begin, end - begin))) found(NameSpan{begin, end - begin});
  }

  bool wanted(std::u16string_view name) const {
    bool severalLabels = false;
    bool outsideAscii = false;
    bool ace = false;
    std::size_t label = 0;
    for (std::size_t j = 0; j <= name.size(); ++j) {
      if (j < name.size() && !isFullStop(name[j])) {
        outsideAscii = outsideAscii || !isAscii(name[j]);
        continue;
      }
      ace = ace || startsWithAcePrefix(name.substr(label, j - label));
      severalLabels = severalLabels || j < name.size();
      label = j + 1;
    }
    return direction == Direction::Encode ? severalLabels && outsideAscii : ace;
  }

  std::u16string_view line;
  Direction direction;
  const std::function<void(NameSpan)>& found;
  std::size_t addressEnd = 0;
  bool beforeAt = false;
};

// Counts characters, not UTF-16 units, up to a position, moving forward only.
class ColumnCounter {
 public:
  explicit ColumnCounter(std::u16string_view line) : line(line) {}

  std::size_t columnAt(std::size_t position) {
    for (; at < position; ++at) {
      const bool secondHalf = at > 0 && line[at] >= 0xDC00 && line[at] <= 0xDFFF &&
                              line[at - 1] >= 0xD800 && line[at - 1] <= 0xDBFF;
      if (!secondHalf) ++column;
    }
    return column;
  }

 private:
  std::u16string_view line;
  std::size_t at = 0;
  std::size_t column = 1;
};

}  // namespace

void FindNamesInLine(std::u16string_view line, Direction direction,
                     const std::function<void(NameSpan)>& found) {
  Scanner(line, direction, found).scan();
}

bool ConvertNamesInLine(std::u16string_view line, Direction direction,
                        const NameConversion& convert, std::u16string& out,
                        std::vector<NameError>& errors) {
  bool converted = true;
  std::size_t copied = 0;
  ColumnCounter columns(line);
  FindNamesInLine(line, direction, [&](NameSpan span) {
    out.append(line.substr(copied, span.begin - copied));
    const std::u16string_view name = line.substr(span.begin, span.size);
    std::string message = convert(name, out);
    if (!message.empty()) {
      out.append(name);
      errors.push_back(
          NameError{columns.columnAt(span.begin), std::u16string(name), std::move(message)});
      converted = false;
    }
    copied = span.begin + span.size;
  });
  out.append(line.substr(copied));
  return converted;
}

}  // namespace idn
