#include "cli/input_file.h"

#include "cli/messages.h"

namespace idn::cli {

InputFile OpenInput(const std::string& path, const StandardStreams& streams) {
  InputFile input =
      path == "-" ? streams.input("(standard input)") : InputFile(path, QuoteArgument(path));
  // Reading what is being appended to would never end.
  if (streams.isOutput(input)) throw ListFileError(input.name() + ": input file is output file");
  return input;
}

}  // namespace idn::cli
