// What the standard streams do alike on every system.
#include "platform/input_file.h"
#include "platform/os.h"
#include "platform/output.h"

namespace idn {

bool StandardStreams::isOutput(const InputFile& file) const {
  return outputFile && file.identity() == outputFile;
}

void WriteStandardOutput(std::string_view bytes) {
  if (const std::optional<std::string> failure = os::WriteAll(os::StandardStream::Output, bytes)) {
    throw OutputError(*failure);
  }
}

void WriteStandardError(std::string_view bytes) {
  os::WriteAll(os::StandardStream::Error, bytes);
}

}  // namespace idn
