#pragma once
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace idn {

// What a name field of a master file (RFC 1035, section 5) holds: a domain name, or a mailbox,
// whose first label is the part before the "@" and no label of a name.
enum class ZoneNameKind { Domain, Mailbox };

// Where a name field stands, in bytes of the text, and on which line (1-based, from the text's
// first line) that starts at `lineStart`.
struct ZoneName {
  std::size_t begin;
  std::size_t size;
  ZoneNameKind kind;
  std::size_t line;
  std::size_t lineStart;
};

// What keeps an entry from being read. The place named is where the fault opened.
enum class ZoneFault { UnclosedParenthesis, StrayParenthesis, UnclosedQuote };

struct ZoneFaultAt {
  ZoneFault fault;
  std::size_t line;
  std::size_t lineStart;
  std::size_t at;
};

// Why an entry that is a record or directive is left as it is, its names unconverted.
enum class ZoneUnread {
  No,
  QuotedOwner,       // its owner name is a quoted string
  UnknownDirective,  // $GENERATE, or what only one server reads
  UnknownType,       // a type whose names this reading does not know where to find
  NoType,            // an owner, a TTL or a class, and no type after them
  QuotedName,        // a name field is a quoted string
  TooFewFields,      // the data ends before the last name field
};

// One entry of the file: a record, a directive, or a blank or comment line; whole lines, the
// lines a parenthesis continues it over included.
struct ZoneEntry {
  std::size_t begin = 0, end = 0;  // end: just past its last line break, or the text's end
  std::size_t firstLine = 0, lines = 0;
  std::vector<ZoneName> names;  // the fields that hold names, left to right
  std::optional<ZoneFaultAt> fault;
  ZoneUnread unread = ZoneUnread::No;
  std::string_view type;      // the record's type or directive as written, for the message
  bool outsideAscii = false;  // a byte from 0x80 up stands in it
};

// Reads a master file's text entry by entry. The text must start at the start of an entry (a
// line outside any parenthesis); it ends with the text, not necessarily with a line break.
//
// Comments, quoted strings and \X escapes are followed so that their parentheses, semicolons
// and quotes are not taken for the file's own. A quoted string ends with its line, as servers
// read it. Every byte is looked at once: an entry continued over a million lines costs no more
// than a million short ones, and holds only its name fields.
class ZoneScanner {
 public:
  explicit ZoneScanner(std::string_view text) : text(text) {}

  // Fills `entry` with the next entry and returns true, or returns false at the text's end.
  bool next(ZoneEntry& entry);

 private:
  struct Token {
    std::size_t begin, size;
    bool quoted;
  };
  enum class Expect { Owner, Directive, TtlClassOrType, Data, Nothing };

  void take(const Token& token, ZoneEntry& entry);
  void takeDirective(const Token& token, ZoneEntry& entry);
  void takeTtlClassOrType(const Token& token, ZoneEntry& entry);
  void finishEntry(ZoneEntry& entry);
  void addName(const Token& token, ZoneNameKind kind, ZoneEntry& entry) const;
  void fail(ZoneFault fault, std::size_t at, ZoneEntry& entry) const;
  void newLine(std::size_t next);

  std::string_view text;
  std::size_t at = 0;
  std::size_t line = 1, lineStart = 0;
  // Where the entry being read stands in its grammar.
  Expect expect = Expect::Nothing;
  std::string_view directive;
  std::string_view fields;  // the entry's type's name fields, one letter each (see .cpp)
  std::size_t tokens = 0;   // tokens of the entry's directive, or of its record data
  bool hadTokens = false;
  bool numberedType = false;  // a TYPEnnn type, whose data this reading takes only generic
};

// Finds where whole entries end in a master file's text as it is read, so that the text can be
// cut into pieces that each start an entry. Keeps what it has scanned: each byte is looked at
// once, however many times the text grows before an entry ends.
class ZoneEntryEnds {
 public:
  // Whether a CR that ends the text may still get its LF (more text is on its way), or ends its
  // line now (input paused there).
  enum class TrailingCr { AwaitsItsLf, EndsItsLine };

  // Just past the last entry end in `text`, or 0 if none is known yet. `text` is the text given
  // last time with bytes added at its end, less what drop() took off its front.
  std::size_t lastEnd(std::string_view text, TrailingCr cr = TrailingCr::AwaitsItsLf);
  // The first `bytes` of the text, up to an end lastEnd() found, are gone.
  void drop(std::size_t bytes);

 private:
  std::size_t scanned = 0;
  std::size_t end = 0;
  std::size_t depth = 0;
  bool inQuote = false, inComment = false, escaped = false;
};

}  // namespace idn
