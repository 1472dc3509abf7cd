#pragma once
#include <string>
#include <string_view>

#include "core/chunk_conversion.h"
#include "core/list_options.h"
#include "core/name_converter.h"
#include "core/name_records.h"
#include "core/zone_scanner.h"
#include "platform/list_file_error.h"

namespace idn {

// Converts the name fields of a master file's text, which starts at the start of an entry (see
// ZoneScanner); every other byte is written as it was. A failing name is a LineError with its
// column; an entry this reading cannot take apart is written as it was with a LineWarning; one
// with an unbalanced parenthesis or quote is an error on the line where it opened. Under
// OnError::Stop an error ends the output before its entry. With `records`, the output is a record
// for each host part of a name field that is converted (its column where that part starts), and
// nothing else; under OnError::Stop it ends with the failing name's record.
ConvertedChunk ConvertZone(std::string_view text, const ListOptions& options, NameConverter& names,
                           NameRecords* records = nullptr);

// The error for an entry that starts `text`, on line `line` of the file, and has not ended
// within `bytes`, as a reader that holds no more says it: an entry goes on over lines only
// inside parentheses, so it is named where the "(" that stays open stands, as in a short file.
ListFileError UnendedEntryError(const std::string& fileName, std::size_t line,
                                std::string_view text, std::size_t bytes);

}  // namespace idn
