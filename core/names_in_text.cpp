#include "core/names_in_text.h"

#include <array>
#include <cstdint>

#include "text/byte_scan.h"
#include "text/name_text.h"
#include "text/utf8.h"

namespace idn {

namespace {

#include "core/character_classes_table.inc"

// A joiner is a name character only between two others, as IDNA lets a label hold it only in
// context: the zero-width non-joiner and joiner, the middle dots, geresh, gershayim and tsheg.
enum class Kind : std::uint8_t { Other, NameCharacter, FullStop, Joiner };

struct Character {
  Kind kind;
  std::size_t width;  // in bytes
};

constexpr std::string_view SCHEME_END = "://";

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

// Indexed by any byte, so a scan needs no test for ASCII first.
constexpr std::array<bool, 256> ASCII_NAME_BYTES = [] {
  std::array<bool, 256> name{};
  for (std::size_t c = 0; c < ASCII_KINDS.size(); ++c)
    name[c] = ASCII_KINDS[c] == Kind::NameCharacter;
  return name;
}();

bool endsName(char32_t c) { return (BLOCKS[BLOCK_OF[c >> 8]][(c >> 6) & 3] >> (c & 63)) & 1; }

// Every joiner is punctuation or a format character, so only what ends a name is asked.
bool joinsNames(char32_t c) {
  return c == 0x200C || c == 0x200D || c == 0x00B7 || c == 0x30FB || c == 0x05F3 || c == 0x05F4 ||
         c == 0x0F0B;
}

Kind kindOf(char32_t c) {
  if (IsFullStop(c)) return Kind::FullStop;
  if (!endsName(c)) return Kind::NameCharacter;
  return joinsNames(c) ? Kind::Joiner : Kind::Other;
}

// Bytes that are not UTF-8 cannot reach here from a list file; should any, each is one
// character that is no part of a name and stays as it is.
Character wideCharacterAt(std::string_view line, std::size_t i) {
  const unsigned char lead = static_cast<unsigned char>(line[i]);
  constexpr Character NOT_UTF8 = {Kind::Other, 1};
  std::size_t width;
  char32_t c;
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
  if ((width == 3 && (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF))) ||
      (width == 4 && (c < 0x10000 || c > 0x10FFFF))) {
    return NOT_UTF8;
  }
  return {kindOf(c), width};
}

// Called for every byte of the text: ASCII must not pay for a call.
[[gnu::always_inline]] inline Character characterAt(std::string_view line, std::size_t i) {
  const unsigned char lead = static_cast<unsigned char>(line[i]);
  if (lead < 0x80) return {ASCII_KINDS[lead], 1};
  // Latin, Greek, Cyrillic, Hebrew and Arabic letters take two bytes.
  if (lead >= 0xC2 && lead < 0xE0 && i + 1 < line.size()) {
    const unsigned char next = static_cast<unsigned char>(line[i + 1]);
    if ((next & 0xC0) == 0x80) {
      const char32_t c = (char32_t{lead} & 0x1F) << 6 | (next & 0x3F);
      return {kindOf(c), 2};
    }
  }
  // Indic, Thai, CJK and most other scripts take three; E0 and ED leads need the general check.
  if (lead > 0xE0 && lead < 0xF0 && lead != 0xED && i + 2 < line.size()) {
    const unsigned char second = static_cast<unsigned char>(line[i + 1]);
    const unsigned char third = static_cast<unsigned char>(line[i + 2]);
    if ((second & 0xC0) == 0x80 && (third & 0xC0) == 0x80) {
      const char32_t c = (char32_t{lead} & 0x0F) << 12 | (second & 0x3F) << 6 | (third & 0x3F);
      return {kindOf(c), 3};
    }
  }
  return wideCharacterAt(line, i);
}

bool isOneOf(char c, std::string_view set) { return set.find(c) != set.npos; }

bool startsRun(Kind kind) { return kind == Kind::NameCharacter || kind == Kind::FullStop; }

// A URL (an IRI) may hold any character but white space, controls and the few ASCII signs it
// must escape: punctuation outside ASCII stands in paths and queries as it is.
bool inUrl(std::string_view line, std::size_t i, const Character& c) {
  if (startsRun(c.kind)) return true;
  const char byte = line[i];
  if (static_cast<unsigned char>(byte) < 0x80) {
    return byte > ' ' && byte < 0x7F && !isOneOf(byte, NOT_IN_URL);
  }
  if (c.width == 1) return false;  // not UTF-8
  const bool control = byte == '\xC2' && static_cast<unsigned char>(line[i + 1]) < 0xA0;
  return !control && !IsWideSpace(line.substr(i, c.width));
}

}  // namespace

bool NameFinder::next(NameSpan& span) {
  while (at < line.size()) {
    const Character c = characterAt(line, at);
    if (!startsRun(c.kind)) {
      // Bytes that are not UTF-8 end every run, host and URL, so all of them pass here.
      utf8 = utf8 && !(c.width == 1 && static_cast<unsigned char>(line[at]) >= 0x80);
      at += c.width;
      continue;
    }
    const std::size_t begin = at;
    const Run run = scanRun(at);
    at = run.end;
    if (line.substr(run.end, SCHEME_END.size()) == SCHEME_END && isScheme(begin, run.end)) {
      std::size_t host = 0;
      const std::size_t authority = authorityEnd(run.end + SCHEME_END.size(), host);
      at = urlEnd(authority);
      if (host < authority && startsRun(characterAt(line, host).kind) &&
          offer(scanRun(host), span)) {
        return true;
      }
      continue;
    }
    if (!beforeAddressSign(begin, run.end) && offer(run, span)) return true;
  }
  return false;
}

// One pass over the run finds its name and what the directions ask of it; locals, not a Run,
// keep the loop in registers, and ASCII bytes, most of any name, take one table look-up each.
NameFinder::Run NameFinder::scanRun(std::size_t i) const {
  const std::size_t size = line.size();
  const char* const data = line.data();
  bool named = false;      // a name character has been seen
  bool afterStop = false;  // full stops since the last name character
  bool severalLabels = false, outsideAscii = false, ace = false;
  std::size_t nameBegin = 0, nameEnd = 0, label = i;
  const auto endLabel = [&](std::size_t end) {
    if (direction == Direction::Decode && named && !afterStop) {
      ace = ace || HasAcePrefix(line.substr(label, end - label));
    }
  };
  const auto nameCharacters = [&](std::size_t end) {
    if (!named) nameBegin = i;
    severalLabels = severalLabels || (named && afterStop);
    named = true;
    afterStop = false;
    i = nameEnd = end;
  };
  while (i < size) {
    std::size_t j = i;
    while (j < size && ASCII_NAME_BYTES[static_cast<unsigned char>(data[j])]) ++j;
    if (j > i) nameCharacters(j);
    if (i == size) break;
    if (data[i] == '.') {
      endLabel(i);
      afterStop = true;
      label = ++i;
      continue;
    }
    if (static_cast<unsigned char>(data[i]) < 0x80) break;
    const Character c = characterAt(line, i);
    if (c.kind == Kind::Other) break;
    if (c.kind == Kind::Joiner) {
      // Right after a name character, and with one after it.
      if (!named || afterStop) break;
      std::size_t j = i + c.width;
      Kind after = Kind::Other;
      while (j < size) {
        const Character following = characterAt(line, j);
        after = following.kind;
        if (after != Kind::Joiner) break;
        j += following.width;
      }
      if (after != Kind::NameCharacter) break;
      outsideAscii = true;
      nameCharacters(j);
      continue;
    }
    if (c.kind == Kind::FullStop) {
      endLabel(i);
      afterStop = true;
      label = i += c.width;
      continue;
    }
    outsideAscii = true;
    nameCharacters(i + c.width);
  }
  endLabel(nameEnd);
  return Run{i, nameBegin, nameEnd, severalLabels, outsideAscii, ace};
}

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

bool NameFinder::offer(const Run& run, NameSpan& span) const {
  if (run.nameEnd == run.nameBegin) return false;
  if (!(direction == Direction::Encode ? run.severalLabels && run.outsideAscii : run.ace)) {
    return false;
  }
  span = NameSpan{run.nameBegin, run.nameEnd - run.nameBegin};
  return true;
}

}  // namespace idn
