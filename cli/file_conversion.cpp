#include "cli/file_conversion.h"

#include "core/list_pipeline.h"

namespace idn::cli {

namespace {

class StandardOutput final : public ListSink {
 public:
  explicit StandardOutput(const LineReport& report) : reportLine(report) {}
  void write(std::string_view bytes) override { WriteStandardOutput(bytes); }
  void report(const LineError& error) override { reportLine(error); }
  void warn(const LineError& warning) override {
    LineError shown = warning;
    shown.message = "warning: " + shown.message;
    reportLine(shown);
  }

 private:
  const LineReport& reportLine;
};

}  // namespace

bool ConvertFile(InputFile& input, const ListOptions& options, WorkerPool& pool,
                 const LineReport& report) {
  StandardOutput output(report);
  return ConvertStream(input, options, pool, output);
}

}  // namespace idn::cli
