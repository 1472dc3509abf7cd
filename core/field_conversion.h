#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "core/chunk_conversion.h"
#include "core/list_options.h"
#include "core/name_converter.h"
#include "core/name_records.h"
#include "platform/list_file_error.h"

namespace idn {

// Converts one field of each row of a CSV or TSV table's text (options.field, whose number is
// known), which starts where a row does: the field is one name, trimmed like a line, and every
// other byte is written as it was, quotes included. A header row, and a row too short to have
// the field or whose field is blank, is written as it stands. A failing field is a LineError on
// the row's first line whose message names the field; under OnError::Stop the output ends before
// its row, else the row is written as it was. With `records`, each name gives its record and
// the rows give nothing else. The output is written to the memory of `output`.
ConvertedChunk ConvertFieldRows(std::string_view text, const ListOptions& options,
                                NameConverter& names, bool firstRowIsHeader, NameRecords* records,
                                std::string output = {});

// The error for a row of a CSV table that starts `text`, on line `line` of the file, and has not
// ended within `bytes`, if a quote left open is why: it is named by the field that quote opens.
// None for a row that is one long line.
std::optional<ListFileError> UnendedRowError(const std::string& fileName, std::size_t line,
                                             std::string_view text, const FieldChoice& table,
                                             std::size_t bytes);

}  // namespace idn
