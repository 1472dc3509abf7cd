#pragma once
#include <string>

#include "cli/arguments.h"
#include "platform/input_file.h"
#include "platform/output.h"

namespace idn::cli {

struct CheckOutcome {
  bool flagged = false;  // a name could pass for another
  bool failed = false;   // a name could not be read
};

// `idnlist check`: reads the list from `input` and writes each name that is clean to standard
// output, in order; for a name that could pass for another, a warning on standard error for each
// finding, "FILE:LINE: аррӏе.com (xn--80ak6aa92e.com): label 1 is all Cyrillic ...", and for a
// name that cannot be read, a failing line's message. Flagged names never stop the check; a
// name that cannot be read does, unless options.keepGoing. Throws ListFileError when the file
// cannot be read or holds invalid bytes (the whole lines before them are checked first), and
// OutputError.
CheckOutcome CheckFile(InputFile& input, const Options& options);

}  // namespace idn::cli
