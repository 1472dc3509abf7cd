#pragma once
#include <string>

#include "platform/input_file.h"

namespace idn::cli {

// Opens a list to read: a named file, or standard input for "-". Messages name it as name()
// gives it: escaped, or "(standard input)". Throws idn::ListFileError "NAME: reason".
InputFile OpenInput(const std::string& path, const StandardStreams& streams);

}  // namespace idn::cli
