#include "core/zone_conversion.h"

#include <algorithm>
#include <array>
#include <new>
#include <vector>

#include "text/byte_scan.h"
#include "text/utf8.h"

namespace idn {

namespace {

// Bytes a label of a master file holds only escaped: they end a field or a label, open a
// comment, a string or a continuation, or stand for the origin.
constexpr std::array<bool, 256> NEEDS_ESCAPE = [] {
  std::array<bool, 256> escaped{};
  for (int c = 0; c <= ' '; ++c) escaped[c] = true;
  for (const char c : std::string_view(".\"();\\@$\x7F"))
    escaped[static_cast<unsigned char>(c)] = true;
  return escaped;
}();

bool needsEscape(unsigned char c) { return NEEDS_ESCAPE[c]; }

// What a converted name, whose dots are its own, is written with escapes for, by ZoneOutput.
constexpr std::array<bool, 256> ESCAPED_IN_UTF8 = [] {
  std::array<bool, 256> escaped = NEEDS_ESCAPE;
  escaped['.'] = false;
  return escaped;
}();
constexpr std::array<bool, 256> ESCAPED_IN_ASCII = [] {
  std::array<bool, 256> escaped = ESCAPED_IN_UTF8;
  for (int c = 0x80; c < 0x100; ++c) escaped[c] = true;
  return escaped;
}();

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool startsWithAcePrefix(std::string_view label) {
  return label.size() > 4 && (label[0] == 'x' || label[0] == 'X') &&
         (label[1] == 'n' || label[1] == 'N') && label[2] == '-' && label[3] == '-';
}

// One label as written, and the bytes its escapes stand for.
struct Label {
  std::string_view written;
  std::string bytes;
  bool keeps = false;  // left as written
};

// Splits `body` (a name without its root dot) at the dots that are not escaped, undoing \DDD and
// \X. Returns false if an escape is no byte (\256 and over).
bool splitLabels(std::string_view body, std::vector<Label>& labels, std::string& reason) {
  std::size_t begin = 0;
  Label label;
  for (std::size_t i = 0; i <= body.size();) {
    if (i == body.size() || body[i] == '.') {
      label.written = body.substr(begin, i - begin);
      labels.push_back(std::move(label));
      label = Label{};
      begin = ++i;
      continue;
    }
    if (body[i] != '\\' || i + 1 == body.size()) {
      label.bytes.push_back(body[i++]);
      continue;
    }
    unsigned value = static_cast<unsigned char>(body[i + 1]);
    std::size_t width = 2;
    if (i + 3 < body.size() && isDigit(body[i + 1]) && isDigit(body[i + 2]) &&
        isDigit(body[i + 3])) {
      value = (body[i + 1] - '0') * 100u + (body[i + 2] - '0') * 10u + (body[i + 3] - '0');
      width = 4;
      if (value > 255) {
        reason = "the escape " + std::string(body.substr(i, 4)) + " stands for no byte";
        return false;
      }
    }
    label.keeps = label.keeps || needsEscape(static_cast<unsigned char>(value));
    label.bytes.push_back(static_cast<char>(value));
    i += width;
  }
  return true;
}

// Writes converted labels back as a master file holds them: a byte that needs it escaped, and
// under ZoneOutput::Escaped every byte outside ASCII as \DDD. The dots are the labels' own.
void appendEscaped(std::string_view converted, ZoneOutput output, std::string& out) {
  const std::array<bool, 256>& escaped =
      output == ZoneOutput::Escaped ? ESCAPED_IN_ASCII : ESCAPED_IN_UTF8;
  const auto escapes = [&escaped](char c) { return escaped[static_cast<unsigned char>(c)]; };
  // Converter output rarely holds a byte to escape but for the non-ASCII of Escaped output.
  if (std::none_of(converted.begin(), converted.end(), escapes)) {
    out.append(converted);
    return;
  }
  for (const char c : converted) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (!escapes(c)) {
      out.push_back(c);
    } else if (byte > ' ' && byte < 0x7F) {
      out.push_back('\\');
      out.push_back(c);
    } else {
      out.push_back('\\');
      out.push_back(static_cast<char>('0' + byte / 100));
      out.push_back(static_cast<char>('0' + byte / 10 % 10));
      out.push_back(static_cast<char>('0' + byte % 10));
    }
  }
}

bool holdsSomethingToConvert(std::string_view body, Direction direction) {
  if (direction == Direction::Encode) {
    return body.find('\\') != body.npos || FindNonAscii(body.data(), body.size()) < body.size();
  }
  return body.find("--") != body.npos;
}

bool needsConverting(const std::vector<Label>& labels, std::size_t from, std::size_t to,
                     Direction direction) {
  for (std::size_t j = from; j < to; ++j) {
    const std::string& bytes = labels[j].bytes;
    if (direction == Direction::Encode ? FindNonAscii(bytes.data(), bytes.size()) < bytes.size()
                                       : startsWithAcePrefix(bytes)) {
      return true;
    }
  }
  return false;
}

// A name the converter flags, which no zone-file front end asks for, is written as it stood.
bool convertPart(std::string_view part, NameConverter& names, std::string& converted,
                 std::string& reason) {
  NameOutcome outcome = names.convert(part, converted);
  if (outcome.status == NameOutcome::Status::Failed) {
    reason = std::move(outcome.reason);
    return false;
  }
  if (outcome.status == NameOutcome::Status::Flagged) converted = part;
  return true;
}

// Walks name field `written` as it comes apart: `visit(asWritten, part)` is called, in order, for
// each run that stays as written (with `part` null) and each host part to convert (`part` its
// bytes, escapes undone; `asWritten` where it stands). Stops at a visit that returns false, or an
// escape that is no byte, and returns false then.
template <typename Visit>
bool forEachPart(std::string_view written, ZoneNameKind kind, Direction direction,
                 std::string& reason, Visit visit) {
  std::size_t backslashes = 0;
  while (backslashes + 1 < written.size() && written[written.size() - 2 - backslashes] == '\\') {
    ++backslashes;
  }
  const bool root = !written.empty() && written.back() == '.' && backslashes % 2 == 0;
  const std::string_view body = written.substr(0, written.size() - (root ? 1 : 0));
  if (body.empty() || body == "@" || !holdsSomethingToConvert(body, direction)) {
    return visit(written, nullptr);
  }
  const std::string_view rootDot = written.substr(body.size());
  // Most names have no escape, wildcard, service label or local part: one conversion, whole.
  if (kind == ZoneNameKind::Domain && body[0] != '*' && body[0] != '_' &&
      body.find("._") == body.npos && body.find('\\') == body.npos) {
    const std::string whole(body);
    return visit(body, &whole) && (rootDot.empty() || visit(rootDot, nullptr));
  }
  std::vector<Label> labels;
  if (!splitLabels(body, labels, reason)) return false;
  // What stands before the host part of the name: a mailbox's local part, a wildcard, and the
  // service and protocol labels of SRV, TLSA and DMARC names, which no IDNA rule would take.
  for (std::size_t j = 0; j < labels.size(); ++j) {
    const std::string_view label = labels[j].written;
    const bool local = j == 0 && kind == ZoneNameKind::Mailbox;
    if (!(local || label == "*" || (!label.empty() && label[0] == '_'))) break;
    labels[j].keeps = true;
  }
  // A service label stands after a host-like one too (DKIM's "sel._domainkey"): the labels on
  // either side of it are converted apart.
  for (Label& label : labels) {
    if (!label.written.empty() && label.written[0] == '_') label.keeps = true;
  }
  const auto between = [&written](const Label& first, const Label& last) {
    const std::size_t from = first.written.data() - written.data();
    return written.substr(from, last.written.data() + last.written.size() - written.data() - from);
  };
  std::string part;
  for (std::size_t j = 0; j < labels.size();) {
    if (j > 0 &&
        !visit(written.substr(labels[j].written.data() - written.data() - 1, 1), nullptr)) {
      return false;
    }
    if (labels[j].keeps) {
      if (!visit(labels[j++].written, nullptr)) return false;
      continue;
    }
    std::size_t end = j;
    part.clear();
    while (end < labels.size() && !labels[end].keeps) {
      if (end > j) part.push_back('.');
      part.append(labels[end++].bytes);
    }
    const bool converts = needsConverting(labels, j, end, direction);
    if (!visit(between(labels[j], labels[end - 1]), converts ? &part : nullptr)) return false;
    j = end;
  }
  return rootDot.empty() || visit(rootDot, nullptr);
}

// The 1-based column of `position` on the line starting at `lineStart`. An entry holds a few name
// fields at most, so counting from the line's start each time stays linear.
std::size_t columnAt(std::string_view text, std::size_t lineStart, std::size_t position) {
  return 1 + CountCharacters(text.substr(lineStart, position - lineStart));
}

std::u16string asText(std::string_view bytes) {
  std::u16string text;
  AppendUtf16FromUtf8(bytes, text, Utf8Input::Whole);
  return text;
}

std::string_view lineAt(std::string_view text, std::size_t lineStart) {
  return text.substr(lineStart, FindLineBreak(text.data() + lineStart, text.size() - lineStart));
}

std::string faultMessage(ZoneFault fault) {
  switch (fault) {
    case ZoneFault::UnclosedParenthesis:
      return "unbalanced parenthesis: the \"(\" opened here is never closed";
    case ZoneFault::StrayParenthesis:
      return "unbalanced parenthesis: this \")\" closes no \"(\"";
    case ZoneFault::UnclosedQuote:
      return "unbalanced quote: the string opened here does not end on its line";
  }
  return {};
}

std::string unreadMessage(const ZoneEntry& entry) {
  const std::string type(entry.type);
  switch (entry.unread) {
    case ZoneUnread::QuotedOwner:
      return "left as it is: its owner name is a quoted string";
    case ZoneUnread::UnknownDirective:
      return "left as it is: idnlist does not read the directive " + type;
    case ZoneUnread::UnknownType:
      return "left as it is: idnlist does not read records of type " + type;
    case ZoneUnread::NoType:
      return "left as it is: the record has no type";
    case ZoneUnread::QuotedName:
      return "left as it is: a name field of the " + type + " record is a quoted string";
    case ZoneUnread::TooFewFields:
      return "left as it is: the " + type + " record ends before its name fields";
    case ZoneUnread::No:
      break;
  }
  return {};
}

// An entry in records: a record for each host part its name fields convert, and none for the
// rest. Returns false if a name failed; under OnError::Stop the first failure ends the entry.
bool recordEntry(std::string_view text, const ZoneEntry& entry, const ListOptions& options,
                 NameConverter& names, NameRecords& records, ConvertedChunk& chunk) {
  bool converted = true;
  std::string reason;
  for (const ZoneName& name : entry.names) {
    const std::string_view field = text.substr(name.begin, name.size);
    const std::size_t column = columnAt(text, name.lineStart, name.begin);
    const auto record = [&](std::string_view asWritten, const std::string* part) {
      if (!part) return true;
      const std::size_t at =
          column + CountCharacters(field.substr(0, asWritten.data() - field.data()));
      NameOutcome outcome = records.convert(*part, names);
      records.append(name.line, at, *part, outcome, chunk.output);
      if (outcome.status != NameOutcome::Status::Failed) {
        ++chunk.counts.converted;
        return true;
      }
      chunk.events.push_back({LineError{name.line, asText(*part), std::move(outcome.reason), at},
                              chunk.output.size()});
      ++chunk.counts.failed;
      converted = false;
      return options.onError == OnError::KeepGoing;
    };
    if (!forEachPart(field, name.kind, options.direction, reason, record) && !reason.empty()) {
      // An escape that stands for no byte: no name to give a record.
      chunk.events.push_back(
          {LineError{name.line, asText(field), std::move(reason), column}, chunk.output.size()});
      reason.clear();
      ++chunk.counts.failed;
      converted = false;
    }
    if (!converted && options.onError == OnError::Stop) return false;
  }
  return converted;
}

// Appends one entry with its names converted, or with `records` their records. Returns false if
// a name or the entry failed.
bool convertEntry(std::string_view text, const ZoneEntry& entry, const ListOptions& options,
                  NameConverter& names, NameRecords* records, ConvertedChunk& chunk) {
  const std::string_view written = text.substr(entry.begin, entry.end - entry.begin);
  std::string& out = chunk.output;
  const std::size_t start = out.size();
  if (entry.fault) {
    const ZoneFaultAt& fault = *entry.fault;
    chunk.events.push_back(
        {LineError{fault.line, asText(lineAt(text, fault.lineStart)), faultMessage(fault.fault),
                   columnAt(text, fault.lineStart, fault.at)},
         start});
    ++chunk.counts.failed;
    if (!records) out.append(written);
    return false;
  }
  if (entry.unread != ZoneUnread::No) {
    chunk.events.push_back(
        {LineWarning{entry.firstLine, asText(lineAt(text, entry.begin)), unreadMessage(entry)},
         start});
    if (!records) out.append(written);
    return true;
  }
  if (records) return recordEntry(text, entry, options, names, *records, chunk);
  bool converted = true;
  std::size_t copied = entry.begin;
  std::string reason;
  for (const ZoneName& name : entry.names) {
    out.append(text.substr(copied, name.begin - copied));
    const std::string_view field = text.substr(name.begin, name.size);
    if (ConvertZoneName(field, name.kind, options, names, out, reason)) {
      ++chunk.counts.converted;
    } else {
      out.append(field);
      chunk.events.push_back(
          {LineError{name.line, asText(field), reason, columnAt(text, name.lineStart, name.begin)},
           start});
      ++chunk.counts.failed;
      converted = false;
    }
    copied = name.begin + name.size;
  }
  out.append(text.substr(copied, entry.end - copied));
  return converted;
}

}  // namespace

ConvertedChunk ConvertZone(std::string_view text, const ListOptions& options, NameConverter& names,
                           NameRecords* records) {
  ConvertedChunk chunk;
  chunk.output.reserve(text.size() + text.size() / 4);
  ZoneScanner scanner(text);
  ZoneEntry entry;
  while (scanner.next(entry)) {
    // Only an entry with bytes outside ASCII can hold bytes that are not UTF-8.
    if (entry.outsideAscii) {
      const std::string_view written = text.substr(entry.begin, entry.end - entry.begin);
      const DecodedBytes checked = CheckUtf8(written, Utf8Input::Partial);
      if (checked.invalid || checked.consumed < written.size()) {
        chunk.badBytes =
            BadBytes{entry.begin + checked.consumed, !checked.invalid && entry.end == text.size()};
        return chunk;
      }
    }
    const std::size_t outputBefore = chunk.output.size();
    const std::size_t eventsBefore = chunk.events.size();
    const ListCounts countsBefore = chunk.counts;
    bool converted;
    try {
      converted = convertEntry(text, entry, options, names, records, chunk);
    } catch (const std::bad_alloc&) {
      chunk.outOfMemory = OutOfMemoryAt{entry.firstLine, entry.end - entry.begin};
      return chunk;
    }
    chunk.counts.lines += entry.lines;
    if (!converted && options.onError == OnError::Stop) {
      // The entry is taken back out whole, and only its first failure told; records stay, up to
      // the failing name's, as in the other modes.
      if (!records) {
        chunk.output.resize(outputBefore);
        chunk.events.resize(eventsBefore + 1);
        chunk.counts.converted = countsBefore.converted;
        chunk.counts.failed = countsBefore.failed + 1;
      }
      chunk.stopped = true;
      return chunk;
    }
  }
  return chunk;
}

bool ConvertZoneName(std::string_view written, ZoneNameKind kind, const ListOptions& options,
                     NameConverter& names, std::string& out, std::string& reason) {
  const std::size_t before = out.size();
  std::string converted;
  const bool done = forEachPart(written, kind, options.direction, reason,
                                [&](std::string_view asWritten, const std::string* part) {
                                  if (!part) {
                                    out.append(asWritten);
                                    return true;
                                  }
                                  converted.clear();
                                  if (!convertPart(*part, names, converted, reason)) return false;
                                  appendEscaped(converted, options.zoneOutput, out);
                                  return true;
                                });
  if (!done) out.resize(before);
  return done;
}

}  // namespace idn
