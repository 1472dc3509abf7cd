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

bool SplitZoneLabels(std::string_view body, std::vector<ZoneLabel>& labels, std::string& reason) {
  std::size_t begin = 0;
  ZoneLabel label;
  for (std::size_t i = 0; i <= body.size();) {
    if (i == body.size() || body[i] == '.') {
      label.written = body.substr(begin, i - begin);
      labels.push_back(std::move(label));
      label = ZoneLabel{};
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

bool ZoneNameHoldsSomethingToConvert(std::string_view body, Direction direction) {
  if (direction == Direction::Encode) {
    return body.find('\\') != body.npos || FindNonAscii(body.data(), body.size()) < body.size();
  }
  return body.find("--") != body.npos;
}

bool ZoneLabelsNeedConverting(const std::vector<ZoneLabel>& labels, std::size_t from,
                              std::size_t to, Direction direction) {
  for (std::size_t j = from; j < to; ++j) {
    const std::string& bytes = labels[j].bytes;
    if (direction == Direction::Encode ? FindNonAscii(bytes.data(), bytes.size()) < bytes.size()
                                       : IsAceLabel(std::string_view(bytes))) {
      return true;
    }
  }
  return false;
}

bool ConvertZoneName(std::string_view written, ZoneNameKind kind, const ListOptions& options,
                     NameConverter& names, std::string& out, std::string& reason) {
  const std::size_t before = out.size();
  std::string converted;
  const bool done = ForEachZoneNamePart(written, kind, options.direction, reason,
                                        [&](std::string_view asWritten, const std::string* part) {
                                          if (!part) {
                                            out.append(asWritten);
                                            return true;
                                          }
                                          converted.clear();
                                          if (!convertPart(*part, names, converted, reason))
                                            return false;
                                          appendEscaped(converted, options.zoneOutput, out);
                                          return true;
                                        });
  if (!done) out.resize(before);
  return done;
}

}  // namespace idn
