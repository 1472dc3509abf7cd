#pragma once
#include <string>
#include <string_view>

#include "core/chunk_conversion.h"
#include "core/list_options.h"
#include "core/name_converter.h"
#include "core/name_records.h"
#include "core/zone_scanner.h"

namespace idn {

// Appends name field `written`, as a master file holds it, to `out` in the direction `options`
// ask. \DDD and \X escapes are undone first, so the UTF-8 bytes a server prints as escapes are
// read as the characters they are. Left as written: "@", a mailbox's first label, a leading "*",
// every "_service" label wherever it stands, a label holding an escaped dot, space, quote or other byte a label
// cannot hold bare, and every label of a name that holds nothing to convert. A root dot stays.
// Returns false, with `out` as it was and the reason, if the name cannot be converted.
bool ConvertZoneName(std::string_view written, ZoneNameKind kind, const ListOptions& options,
                     NameConverter& names, std::string& out, std::string& reason);

// Converts the name fields of a master file's text, which starts at the start of an entry (see
// ZoneScanner); every other byte is written as it was. A failing name is a LineError with its
// column; an entry this reading cannot take apart is written as it was with a LineWarning; one
// with an unbalanced parenthesis or quote is an error on the line where it opened. Under
// OnError::Stop an error ends the output before its entry. With `records`, the output is a record
// for each host part of a name field that is converted (its column where that part starts), and
// nothing else; under OnError::Stop it ends with the failing name's record.
ConvertedChunk ConvertZone(std::string_view text, const ListOptions& options, NameConverter& names,
                           NameRecords* records = nullptr);

}  // namespace idn
