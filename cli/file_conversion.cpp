#include "cli/file_conversion.h"

#include <unistd.h>

#include <cerrno>

#include "batch/list_pipeline.h"

namespace idn::cli {

namespace {

class StandardOutput final : public ListSink {
 public:
  explicit StandardOutput(const LineReport& report) : reportLine(report) {}
  void write(std::string_view bytes) override { WriteOutput(bytes); }
  void report(const LineError& error) override { reportLine(error); }

 private:
  const LineReport& reportLine;
};

}  // namespace

void WriteOutput(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      throw WriteFailure{errno};
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

bool ConvertFile(int fd, const std::string& fileName, const ListOptions& options, WorkerPool& pool,
                 const LineReport& report) {
  StandardOutput output(report);
  return ConvertStream(fd, fileName, options, pool, output);
}

}  // namespace idn::cli
