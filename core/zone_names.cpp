#include "core/zone_names.h"

#include <algorithm>
#include <array>

#include "text/byte_scan.h"
#include "text/name_text.h"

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

}  // namespace

// Splits the body at the dots that are not escaped, undoing \DDD and \X. Returns false if an
// escape is no byte (\256 and over).
bool ZoneNameParts::splitLabels(std::string& reason) {
  std::size_t begin = 0;
  Label next;
  for (std::size_t i = 0; i <= body.size();) {
    if (i == body.size() || body[i] == '.') {
      next.written = body.substr(begin, i - begin);
      labels.push_back(std::move(next));
      next = Label{};
      begin = ++i;
      continue;
    }
    if (body[i] != '\\' || i + 1 == body.size()) {
      next.bytes.push_back(body[i++]);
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
        labels.clear();
        return false;
      }
    }
    next.keeps = next.keeps || needsEscape(static_cast<unsigned char>(value));
    next.bytes.push_back(static_cast<char>(value));
    i += width;
  }
  return true;
}

bool ZoneNameParts::start(std::string_view written, ZoneNameKind kind, Direction direction,
                          std::string& reason) {
  this->written = written;
  this->direction = direction;
  labels.clear();
  label = 0;
  dotGiven = false;
  std::size_t backslashes = 0;
  while (backslashes + 1 < written.size() && written[written.size() - 2 - backslashes] == '\\') {
    ++backslashes;
  }
  const bool root = !written.empty() && written.back() == '.' && backslashes % 2 == 0;
  body = written.substr(0, written.size() - (root ? 1 : 0));
  rootDot = written.substr(body.size());
  if (body.empty() || body == "@" || !holdsSomethingToConvert(body, direction)) {
    step = Step::AsWritten;
    return true;
  }
  // Most names have no escape, wildcard, service label or local part: one conversion, whole.
  if (kind == ZoneNameKind::Domain && body[0] != '*' && body[0] != '_' &&
      body.find("._") == body.npos && body.find('\\') == body.npos) {
    step = Step::Whole;
    return true;
  }
  if (!splitLabels(reason)) {
    step = Step::Done;
    return false;
  }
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
  for (Label& each : labels) {
    if (!each.written.empty() && each.written[0] == '_') each.keeps = true;
  }
  step = Step::Labels;
  return true;
}

bool ZoneNameParts::next(Part& given) {
  switch (step) {
    case Step::AsWritten:
      step = Step::Done;
      given = {written, nullptr};
      return true;
    case Step::Whole:
      step = Step::RootDot;
      part.assign(body);
      given = {body, &part};
      return true;
    case Step::Labels:
      if (label < labels.size()) break;
      step = Step::RootDot;
      [[fallthrough]];
    case Step::RootDot:
      step = Step::Done;
      if (rootDot.empty()) return false;
      given = {rootDot, nullptr};
      return true;
    case Step::Done:
      return false;
  }
  if (label > 0 && !dotGiven) {
    dotGiven = true;
    given = {written.substr(labels[label].written.data() - written.data() - 1, 1), nullptr};
    return true;
  }
  dotGiven = false;
  if (labels[label].keeps) {
    given = {labels[label++].written, nullptr};
    return true;
  }
  // A run of labels that are not kept is one host part.
  const Label& first = labels[label];
  std::size_t end = label;
  part.clear();
  bool converts = false;
  while (end < labels.size() && !labels[end].keeps) {
    const std::string& bytes = labels[end].bytes;
    converts = converts || (direction == Direction::Encode
                                ? FindNonAscii(bytes.data(), bytes.size()) < bytes.size()
                                : IsAceLabel(std::string_view(bytes)));
    if (end > label) part.push_back('.');
    part.append(bytes);
    ++end;
  }
  const Label& last = labels[end - 1];
  const std::size_t from = first.written.data() - written.data();
  given = {written.substr(from, last.written.data() + last.written.size() - written.data() - from),
           converts ? &part : nullptr};
  label = end;
  return true;
}

bool ConvertZoneName(std::string_view written, ZoneNameKind kind, const ListOptions& options,
                     NameConverter& names, std::string& out, std::string& reason) {
  ZoneNameParts parts;
  if (!parts.start(written, kind, options.direction, reason)) return false;
  const std::size_t before = out.size();
  std::string converted;
  for (ZoneNameParts::Part part{}; parts.next(part);) {
    if (!part.bytes) {
      out.append(part.asWritten);
      continue;
    }
    converted.clear();
    if (!convertPart(*part.bytes, names, converted, reason)) {
      out.resize(before);
      return false;
    }
    appendEscaped(converted, options.zoneOutput, out);
  }
  return true;
}

}  // namespace idn
