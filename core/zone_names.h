#pragma once
// The name fields of a master file: their escapes, their labels, and which of their parts a
// converter is given.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/list_options.h"
#include "core/name_converter.h"
#include "core/zone_scanner.h"

namespace idn {

// Appends name field `written`, as a master file holds it, to `out` in the direction `options`
// ask. \DDD and \X escapes are undone first, so the UTF-8 bytes a server prints as escapes are
// read as the characters they are. Left as written: "@", a mailbox's first label, a leading "*",
// every "_service" label wherever it stands, a label holding an escaped dot, space, quote or other
// byte a label cannot hold bare, and every label of a name that holds nothing to convert. A root
// dot stays. Returns false, with `out` as it was and the reason, if the name cannot be converted.
bool ConvertZoneName(std::string_view written, ZoneNameKind kind, const ListOptions& options,
                     NameConverter& names, std::string& out, std::string& reason);

// One label of a name field as written, and the bytes its escapes stand for.
struct ZoneLabel {
  std::string_view written;
  std::string bytes;
  bool keeps = false;  // left as written
};

// Splits `body` (a name without its root dot) at the dots that are not escaped, undoing \DDD and
// \X. Returns false if an escape is no byte (\256 and over).
bool SplitZoneLabels(std::string_view body, std::vector<ZoneLabel>& labels, std::string& reason);

// Whether name `body` may hold a label that `direction` converts; if not, it stays as written.
bool ZoneNameHoldsSomethingToConvert(std::string_view body, Direction direction);

// Whether any of labels[from, to) is one that `direction` converts.
bool ZoneLabelsNeedConverting(const std::vector<ZoneLabel>& labels, std::size_t from,
                              std::size_t to, Direction direction);

// Walks name field `written` as it comes apart: `visit(asWritten, part)` is called, in order, for
// each run that stays as written (with `part` null) and each host part to convert (`part` its
// bytes, escapes undone; `asWritten` where it stands). Stops at a visit that returns false, or an
// escape that is no byte, and returns false then. A template in this header, so that
// ConvertZoneName() and the entries' records each walk a field with their visit inlined: a call
// for each part costs zone files a few per cent.
template <typename Visit>
bool ForEachZoneNamePart(std::string_view written, ZoneNameKind kind, Direction direction,
                         std::string& reason, Visit visit) {
  std::size_t backslashes = 0;
  while (backslashes + 1 < written.size() && written[written.size() - 2 - backslashes] == '\\') {
    ++backslashes;
  }
  const bool root = !written.empty() && written.back() == '.' && backslashes % 2 == 0;
  const std::string_view body = written.substr(0, written.size() - (root ? 1 : 0));
  if (body.empty() || body == "@" || !ZoneNameHoldsSomethingToConvert(body, direction)) {
    return visit(written, nullptr);
  }
  const std::string_view rootDot = written.substr(body.size());
  // Most names have no escape, wildcard, service label or local part: one conversion, whole.
  if (kind == ZoneNameKind::Domain && body[0] != '*' && body[0] != '_' &&
      body.find("._") == body.npos && body.find('\\') == body.npos) {
    const std::string whole(body);
    return visit(body, &whole) && (rootDot.empty() || visit(rootDot, nullptr));
  }
  std::vector<ZoneLabel> labels;
  if (!SplitZoneLabels(body, labels, reason)) return false;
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
  for (ZoneLabel& label : labels) {
    if (!label.written.empty() && label.written[0] == '_') label.keeps = true;
  }
  const auto between = [&written](const ZoneLabel& first, const ZoneLabel& last) {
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
    const bool converts = ZoneLabelsNeedConverting(labels, j, end, direction);
    if (!visit(between(labels[j], labels[end - 1]), converts ? &part : nullptr)) return false;
    j = end;
  }
  return rootDot.empty() || visit(rootDot, nullptr);
}

}  // namespace idn
