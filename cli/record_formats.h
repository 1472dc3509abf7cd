#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "core/name_records.h"

namespace idn::cli {

// What idnlist writes for each name: its converted form (or its line of text, converted), or a
// record with both forms in one of three formats.
enum class OutputFormat { Text, Tsv, Csv, Jsonl };

// Whether a record's status speaks of a conversion ("ok") or of a check ("clean", "flagged").
enum class RecordStatuses { Conversion, Check };

// The line that names the fields, which TSV and CSV write once before the records; empty for
// JSON Lines.
std::string_view RecordHeader(OutputFormat format);

// Writes the records of the names of file `fileName` (as messages name it) in `format`, which is
// not OutputFormat::Text.
std::shared_ptr<const RecordFormat> MakeRecordFormat(OutputFormat format, std::string fileName,
                                                     RecordStatuses statuses);

}  // namespace idn::cli
