/*
 * Takes the text of a zone apart into entries and marks the byte ranges of the domain names in
 * them, without changing a byte. ZoneScanner::next() cuts the text into tokens and hands each to
 * take(), whose state `expect` decides whether it is an owner, a directive's argument, a TTL,
 * class or type, or data; finishEntry() then settles the entry's size and whether it could be
 * read. ZoneEntryEnds follows only quotes, comments, escapes and parentheses, to find where text
 * that arrives piece by piece can be cut between entries. Both must agree on what ends an entry.
 */
#include "core/zone_scanner.h"

#include <array>
#include <cstdint>

#include "text/byte_scan.h"

namespace idn {

namespace {

// PLAIN has to stay first: the table below starts out as zeros, so a byte it does not name is
// PLAIN. That includes the bytes of UTF-8 characters, which therefore stay inside their token.
enum ByteClass : std::uint8_t { PLAIN, BLANK, BREAK, OPEN, CLOSE, QUOTE, COMMENT, ESCAPE };

constexpr std::array<std::uint8_t, 256> CLASSES = [] {
  std::array<std::uint8_t, 256> classes{};
  classes[' '] = classes['\t'] = BLANK;
  classes['\n'] = classes['\r'] = BREAK;
  classes['('] = OPEN;
  classes[')'] = CLOSE;
  classes['"'] = QUOTE;
  classes[';'] = COMMENT;
  classes['\\'] = ESCAPE;
  return classes;
}();

// The cast keeps bytes from 0x80 up from becoming a negative index where char is signed.
ByteClass classOf(char c) { return static_cast<ByteClass>(CLASSES[static_cast<unsigned char>(c)]); }
bool isBreak(char c) { return c == '\n' || c == '\r'; }

// The name fields of a type's data, one letter a field from the first: 'd' a domain name, 'm' a
// mailbox, '-' anything else; the fields after the last letter hold no names. A record with
// fewer fields than letters cannot be read.
struct TypeFields {
  std::string_view type;
  std::string_view fields;
};

// Types are in capitals because sameLetters() folds only the token. "MX" with "-d" skips the
// preference and takes the second field as a domain; "SOA" with "dm" takes a domain, then a
// mailbox, and the numbers after them are passed over.
constexpr TypeFields TYPES[] = {
    {"A", ""},          {"AAAA", ""},   {"NS", "d"},         {"CNAME", "d"}, {"DNAME", "d"},
    {"PTR", "d"},       {"MX", "-d"},   {"SRV", "---d"},     {"SOA", "dm"},  {"RP", "md"},
    {"AFSDB", "-d"},    {"KX", "-d"},   {"NAPTR", "-----d"}, {"SVCB", "-d"}, {"HTTPS", "-d"},
    {"MINFO", "mm"},    {"NSEC", "d"},  {"TXT", ""},         {"SPF", ""},    {"CAA", ""},
    {"HINFO", ""},      {"SSHFP", ""},  {"TLSA", ""},        {"SMIMEA", ""}, {"DS", ""},
    {"CDS", ""},        {"DNSKEY", ""}, {"CDNSKEY", ""},     {"KEY", ""},    {"NSEC3", ""},
    {"NSEC3PARAM", ""}, {"LOC", ""},    {"CERT", ""},        {"DHCID", ""},  {"OPENPGPKEY", ""},
    {"URI", ""},        {"EUI48", ""},  {"EUI64", ""},       {"ZONEMD", ""}, {"CSYNC", ""},
    {"APL", ""},        {"WKS", ""},    {"X25", ""},         {"ISDN", ""},   {"GPOS", ""},
    {"NSAP", ""},       {"NID", ""},    {"L32", ""},         {"L64", ""},    {"DLV", ""},
};

constexpr std::string_view CLASS_NAMES[] = {"IN", "CH", "CS", "HS"};

// Compares without regard to ASCII case, but folds `a` alone, so `b` must be written in capitals:
// "cname" matches "CNAME", and nothing would match "cname" as `b`.
bool sameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t j = 0; j < a.size(); ++j) {
    char c = a[j];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - ('a' - 'A'));
    if (c != b[j]) return false;
  }
  return true;
}

// "TYPE65534", "CLASS255": the generic forms servers read for any type or class.
bool isNumbered(std::string_view token, std::string_view prefix) {
  // At least one digit must follow the prefix, so a bare "TYPE" or "CLASS" is not a numbered form.
  if (token.size() <= prefix.size() || !sameLetters(token.substr(0, prefix.size()), prefix)) {
    return false;
  }
  for (const char c : token.substr(prefix.size())) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

bool isClass(std::string_view token) {
  for (const std::string_view name : CLASS_NAMES) {
    if (sameLetters(token, name)) return true;
  }
  return isNumbered(token, "CLASS");
}

// The returned pointer is into the constant table, so it stays valid; null means the type is not
// in it.
const TypeFields* typeFields(std::string_view token) {
  for (const TypeFields& type : TYPES) {
    if (sameLetters(token, type.type)) return &type;
  }
  return nullptr;
}

}  // namespace

// Reads one entry, starting where the last one ended, so the entries cover the text without gaps;
// a blank line or a line of comment is an entry too, with no names. Returns false only once the
// text is used up. A fault does not end the scan early: the entry still runs to its own end, so
// that the next one starts at a sound place.
bool ZoneScanner::next(ZoneEntry& entry) {
  if (at >= text.size()) return false;
  // The caller may pass the same entry again, so what the last one left is reset here;
  // finishEntry() sets the remaining members.
  entry.begin = at;
  entry.firstLine = line;
  entry.names.clear();
  entry.fault.reset();
  entry.unread = ZoneUnread::No;
  entry.type = {};
  const ByteClass first = classOf(text[at]);
  // An entry that starts in the first column names its owner; one that starts with white space
  // has the owner of the entry before it.
  expect =
      first == PLAIN || first == ESCAPE || first == QUOTE ? Expect::Owner : Expect::TtlClassOrType;
  hadTokens = false;
  numberedType = false;
  tokens = 0;
  fields = {};
  std::size_t depth = 0;
  ZoneFaultAt opened{ZoneFault::UnclosedParenthesis, 0, 0, 0};
  const std::size_t size = text.size();
  while (at < size) {
    switch (classOf(text[at])) {
      case BLANK:
        ++at;
        break;
      case BREAK: {
        std::size_t after = at + 1;
        // CR LF is one break; taken as two, it would count an extra line and leave the LF behind
        // as an entry of its own.
        if (text[at] == '\r' && after < size && text[after] == '\n') ++after;
        at = after;
        newLine(after);
        // Inside parentheses a break only separates tokens, as a blank does, and the entry goes
        // on.
        if (depth == 0) {
          finishEntry(entry);
          return true;
        }
        break;
      }
      case COMMENT:
        // Stops in front of the break, which the BREAK case then handles, so a comment inside
        // parentheses does not end the entry.
        at += FindLineBreak(text.data() + at, size - at);
        break;
      case OPEN:
        // Only the outermost "(" is remembered: in "( (" with one ")" after it, the first is
        // reported as left open.
        if (depth++ == 0) opened = ZoneFaultAt{ZoneFault::UnclosedParenthesis, line, lineStart, at};
        ++at;
        break;
      case CLOSE:
        if (depth == 0) {
          fail(ZoneFault::StrayParenthesis, at, entry);
        } else {
          --depth;
        }
        ++at;
        break;
      case QUOTE: {
        const std::size_t begin = at++;
        bool closed = false;
        while (at < size && !isBreak(text[at])) {
          if (text[at] == '"') {
            closed = true;
            ++at;
            break;
          }
          // An escaped quote does not close the string, so a backslash takes the next byte with
          // it, but never a break: a string ends on its line even when it is not closed.
          at += text[at] == '\\' && at + 1 < size && !isBreak(text[at + 1]) ? 2 : 1;
        }
        if (!closed) fail(ZoneFault::UnclosedQuote, begin, entry);
        take(Token{begin, at - begin, true}, entry);
        break;
      }
      default: {
        const std::size_t begin = at;
        while (at < size) {
          // These stop bytes must be exactly those the table does not class as PLAIN. One missing
          // would be swallowed into the token; an extra one could start a token of no bytes, and
          // the loop would not move on.
          at += scan::find(text.data() + at, size - at, [](auto bytes) {
            return scan::equal(bytes, ' ') | scan::equal(bytes, '\t') | scan::equal(bytes, '\n') |
                   scan::equal(bytes, '\r') | scan::equal(bytes, '(') | scan::equal(bytes, ')') |
                   scan::equal(bytes, '"') | scan::equal(bytes, ';') | scan::equal(bytes, '\\');
          });
          if (at == size || classOf(text[at]) != ESCAPE) break;
          // An escaped byte belongs to the token whatever it is, so "a\;b" is one token. Before a
          // break or at the end of the text the backslash stands alone, and the break still ends
          // the line.
          at += at + 1 < size && !isBreak(text[at + 1]) ? 2 : 1;
        }
        take(Token{begin, at - begin, false}, entry);
      }
    }
  }
  // An earlier fault is kept, since it is the first that is reported.
  if (depth > 0 && !entry.fault) entry.fault = opened;
  finishEntry(entry);
  return true;
}

// A token is never empty, so reading written[0] is sound; a quoted one includes its quotes. Once
// `expect` is Nothing, the entry's remaining tokens are passed over.
void ZoneScanner::take(const Token& token, ZoneEntry& entry) {
  hadTokens = true;
  const std::string_view written = text.substr(token.begin, token.size);
  switch (expect) {
    case Expect::Owner:
      if (token.quoted) {
        entry.unread = ZoneUnread::QuotedOwner;
        // An escaped "\$" starts with the backslash, so such an owner is taken as a name and not
        // as a directive.
        expect = Expect::Nothing;
      } else if (written[0] == '$') {
        directive = written;
        expect = Expect::Directive;
        if (!sameLetters(written, "$ORIGIN") && !sameLetters(written, "$INCLUDE") &&
            !sameLetters(written, "$TTL")) {
          entry.type = written;
          entry.unread = ZoneUnread::UnknownDirective;
          expect = Expect::Nothing;
        }
      } else {
        addName(token, ZoneNameKind::Domain, entry);
        expect = Expect::TtlClassOrType;
      }
      return;
    case Expect::Directive:
      // $ORIGIN name; $INCLUDE file [origin]: the file's name is no domain name.
      ++tokens;
      if (!token.quoted && ((tokens == 1 && sameLetters(directive, "$ORIGIN")) ||
                            (tokens == 2 && sameLetters(directive, "$INCLUDE")))) {
        addName(token, ZoneNameKind::Domain, entry);
      }
      return;
    case Expect::TtlClassOrType:
      takeTtlClassOrType(token, entry);
      return;
    case Expect::Data:
      // "\#" opens data in the generic form, which holds no name as text.
      if (tokens == 0 && written == "\\#") {
        // Leaving the Data state also keeps finishEntry() from finding too few fields, so the
        // owner name found before is kept.
        expect = Expect::Nothing;
        return;
      }
      if (numberedType) {
        entry.unread = ZoneUnread::UnknownType;
        expect = Expect::Nothing;
        return;
      }
      // Tokens count from 0: in "MX 10 mail", "10" meets '-' and "mail" meets 'd'. Data beyond the
      // last letter is not looked at.
      if (tokens < fields.size() && fields[tokens] != '-') {
        if (token.quoted) {
          entry.unread = ZoneUnread::QuotedName;
          expect = Expect::Nothing;
          return;
        }
        addName(token, fields[tokens] == 'm' ? ZoneNameKind::Mailbox : ZoneNameKind::Domain, entry);
      }
      ++tokens;
      return;
    case Expect::Nothing:
      return;
  }
}

// TTL and class come in either order before the type; a TTL starts with a digit ("3600", "1h"),
// which no class or type does.
void ZoneScanner::takeTtlClassOrType(const Token& token, ZoneEntry& entry) {
  const std::string_view written = text.substr(token.begin, token.size);
  if (token.quoted) {
    entry.unread = ZoneUnread::NoType;
    expect = Expect::Nothing;
    return;
  }
  // `expect` stays as it is, so the next token is tried in the same way until one is neither TTL
  // nor class.
  if ((written[0] >= '0' && written[0] <= '9') || isClass(written)) return;
  entry.type = written;
  if (isNumbered(written, "TYPE")) {
    // Its data is generic, or a known type's in text form ("TYPE5 ü." is a CNAME), not read.
    fields = {};
    tokens = 0;
    numberedType = true;
    expect = Expect::Data;
    return;
  }
  const TypeFields* type = typeFields(written);
  if (!type) {
    entry.unread = ZoneUnread::UnknownType;
    expect = Expect::Nothing;
    return;
  }
  fields = type->fields;
  tokens = 0;
  expect = Expect::Data;
}

void ZoneScanner::finishEntry(ZoneEntry& entry) {
  entry.end = at;
  const bool endsWithBreak = at > entry.begin && isBreak(text[at - 1]);
  entry.lines = line - entry.firstLine + (endsWithBreak ? 0 : 1);
  entry.outsideAscii = FindNonAscii(text.data() + entry.begin, at - entry.begin) < at - entry.begin;
  // Tokens but no type, as in "www 3600 IN"; without the check on hadTokens each blank line would
  // count as a record lacking its type.
  if (expect == Expect::TtlClassOrType && hadTokens) entry.unread = ZoneUnread::NoType;
  if (expect == Expect::Data && tokens < fields.size()) {
    entry.unread = ZoneUnread::TooFewFields;
  }
  // Names found before the entry proved unreadable, such as its owner, are dropped, so that it is
  // not converted in part.
  if (entry.unread != ZoneUnread::No) entry.names.clear();
}

// `line` and `lineStart` are still the token's own, because no token runs over a break.
void ZoneScanner::addName(const Token& token, ZoneNameKind kind, ZoneEntry& entry) const {
  entry.names.push_back(ZoneName{token.begin, token.size, kind, line, lineStart});
}

void ZoneScanner::fail(ZoneFault fault, std::size_t where, ZoneEntry& entry) const {
  // The first fault of an entry stands; later ones are often only its consequences.
  if (!entry.fault) entry.fault = ZoneFaultAt{fault, line, lineStart, where};
}

void ZoneScanner::newLine(std::size_t next) {
  ++line;
  lineStart = next;
}

// Returns the offset just after the last break outside parentheses, going on from where the
// previous call stopped. The text must therefore start where it did then, less what drop() was
// told of, and may only have grown at its end. Quote, comment, escape and depth are kept between
// calls, so a piece may end inside any of them.
std::size_t ZoneEntryEnds::lastEnd(std::string_view text, TrailingCr cr) {
  std::size_t limit = text.size();
  // A CR's LF may be on its way: the entry ends after both.
  if (cr == TrailingCr::AwaitsItsLf && limit > scanned && text[limit - 1] == '\r') --limit;
  // The reader runs this over every byte before any worker sees them: it skips, sixteen bytes at
  // a time, to the next byte that can change where an entry ends.
  std::size_t i = scanned;
  while (i < limit) {
    const char* const rest = text.data() + i;
    // The backslash may have been the last byte of the previous call's text. A break is not
    // escaped: it falls through to be handled below, as next() does it.
    if (escaped) {
      escaped = false;
      if (!isBreak(*rest)) {
        ++i;
        continue;
      }
    } else if (inComment) {
      i += FindLineBreak(rest, limit - i);
    } else if (inQuote) {
      i += scan::find(rest, limit - i, [](auto bytes) {
        return scan::equal(bytes, '"') | scan::equal(bytes, '\\') | scan::equal(bytes, '\n') |
               scan::equal(bytes, '\r');
      });
    } else {
      i += scan::find(rest, limit - i, [](auto bytes) {
        return scan::equal(bytes, '\n') | scan::equal(bytes, '\r') | scan::equal(bytes, '(') |
               scan::equal(bytes, ')') | scan::equal(bytes, '"') | scan::equal(bytes, ';') |
               scan::equal(bytes, '\\');
      });
    }
    if (i >= limit) break;
    const char c = text[i++];
    // Inside a string only a backslash or the closing quote gets here; parentheses and semicolons
    // there are plain text. A break goes on to the switch, which ends the string.
    if (inQuote && !isBreak(c)) {
      if (c == '\\') {
        escaped = true;
      } else {
        inQuote = false;
      }
      continue;
    }
    switch (classOf(c)) {
      case ESCAPE:
        escaped = true;
        break;
      case QUOTE:
        inQuote = true;
        break;
      case COMMENT:
        inComment = true;
        break;
      case OPEN:
        ++depth;
        break;
      case CLOSE:
        // A stray ")" leaves the depth at 0, as in next(); below zero it would wrap round and no
        // later break would end an entry.
        if (depth > 0) --depth;
        break;
      case BREAK:
        inQuote = inComment = false;
        if (c == '\r' && i < text.size() && text[i] == '\n') ++i;
        if (depth == 0) end = i;
        break;
      default:
        break;
    }
  }
  // A CR held back above is not counted as scanned, so the next call sees it together with what
  // follows.
  scanned = i;
  return end;
}

// Call when `bytes` have been taken off the front of the text, at most up to `end`, or the offsets
// wrap round. With `end` 100 and `scanned` 130, dropping 100 leaves 0 and 30; the quote and depth
// state belongs to the scanned position and stays.
void ZoneEntryEnds::drop(std::size_t bytes) {
  scanned -= bytes;
  end -= bytes;
}

}  // namespace idn
