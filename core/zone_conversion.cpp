#include "core/zone_conversion.h"

#include <new>
#include <string>

#include "core/zone_names.h"
#include "text/byte_scan.h"
#include "text/utf8.h"

namespace idn {

namespace {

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

constexpr std::string_view OPEN_PARENTHESIS = "unbalanced parenthesis: the \"(\" opened here";

std::string faultMessage(ZoneFault fault) {
  switch (fault) {
    case ZoneFault::UnclosedParenthesis:
      return std::string(OPEN_PARENTHESIS) + " is never closed";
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
    if (!ForEachZoneNamePart(field, name.kind, options.direction, reason, record) &&
        !reason.empty()) {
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

ListFileError UnendedEntryError(const std::string& fileName, std::size_t line,
                                std::string_view text, std::size_t bytes) {
  // Its first line alone shows where the "(" left open stands, unless a fault before it on that
  // line is what a short file would name.
  const std::string_view first = lineAt(text, 0);
  ZoneEntry entry;
  ZoneScanner(first).next(entry);
  const std::size_t column = entry.fault && entry.fault->fault == ZoneFault::UnclosedParenthesis
                                 ? columnAt(first, 0, entry.fault->at)
                                 : 0;
  return NotClosedWithinError(fileName, line, column, OPEN_PARENTHESIS, bytes);
}

}  // namespace idn
