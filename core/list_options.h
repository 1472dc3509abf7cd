#pragma once
#include <cstddef>
#include <string>

#include <memory>

#include "idna/name_rules.h"

namespace idn {

class WatchList;

enum class Direction { Encode, Decode };

// What is asked of each name: its other form, or whether it could pass for another name (the
// names that could not are written as they stand).
enum class Work { Convert, CheckLookalikes };

// What a failing line does to the rest of the list.
enum class OnError { Stop, KeepGoing };

// What goes in place of a failing line when the list goes on: what each mode has always written
// (nothing for a list of names; in text, the line with the failing name as it stands), the name
// or line as it stands, an empty line, or nothing. A record of it is written all the same.
enum class InPlaceOfFailure { ModeDefault, Unchanged, EmptyLine, Nothing };

// How decoded names are shown: every label decoded, or only those it is safe to show, as browsers
// do; a label that could pass for another stays in ACE form.
enum class Display { Decoded, Safe };

// What a line holds: one name, or text with names inside it, which are converted in place; or
// the lines are a DNS master file, whose name fields are converted where they stand; or rows of
// a table, one field of which holds a name.
enum class LineHolds { OneName, Text, Zone, Field };

// Under LineHolds::Field, how the rows are written and which field holds the name.
struct FieldChoice {
  // CSV (RFC 4180: a field in double quotes may hold separators, doubled quotes and line breaks)
  // or TSV (a row a line, fields between tabs, no quoting).
  enum class Table { Csv, Tsv };
  Table table = Table::Csv;
  char separator = ',';
  std::size_t number = 0;  // from 1; 0 if the field is named by `name` in the first row
  std::string name;
};

// How a master file's decoded names hold what is outside ASCII: as UTF-8 characters, or as the
// \DDD escapes of their bytes, as DNS servers print them.
enum class ZoneOutput { Utf8, Escaped };

// How a list is converted. The choice of name converter and of how names are found in a line
// belong here too, so every front end hands the list core one value.
struct ListOptions {
  Direction direction = Direction::Encode;
  OnError onError = OnError::Stop;
  LineHolds lines = LineHolds::OneName;
  NameRules rules = NameRules::Plain;
  Work work = Work::Convert;
  ZoneOutput zoneOutput = ZoneOutput::Utf8;
  InPlaceOfFailure inPlaceOfFailure = InPlaceOfFailure::ModeDefault;  // not for zone files
  FieldChoice field = {};
  Display display = Display::Decoded;  // for Decode
  bool explainDisplay = false;
  std::shared_ptr<const WatchList> watch = nullptr;  // for CheckLookalikes: the names a name may imitate         // a warning for each name shown partly in ACE form
};

}  // namespace idn
