#include "cli/file_conversion.h"

#include "cli/messages.h"
#include "core/list_pipeline.h"
#include "text/quoting.h"
#include "text/utf8.h"

namespace idn::cli {

namespace {

constexpr std::size_t SHOWN_NAME_UNITS = 80;
constexpr std::size_t SHOWN_FINDING_UNITS = 200;

std::string quoted(std::string_view text, std::size_t maxUnits,
                   std::u32string_view alsoEscaped = {}) {
  std::u16string wide;
  AppendUtf16FromUtf8(text, wide, Utf8Input::Whole);
  return QuoteForMessage(wide, maxUnits, alsoEscaped);
}

class StandardOutput final : public StandardOutputSink {
 public:
  StandardOutput(const std::string& fileName, std::shared_ptr<const RecordFormat> records)
      : fileName(fileName), records(std::move(records)) {}

  void failed(const LineError& error) override { ReportLine(fileName, error); }

  void warned(const LineWarning& warning) override {
    ReportLine(fileName, LineError{warning.number, warning.text, "warning: " + warning.message});
  }

  void flagged(const FlaggedName& name) override {
    const std::string where = fileName + ":" + std::to_string(name.number) + ": " +
                              quoted(name.unicode, SHOWN_NAME_UNITS, name.hidden) + " (" +
                              quoted(name.ace, SHOWN_NAME_UNITS, name.hidden) + "): ";
    for (const std::string& finding : name.findings) {
      SayError(where + quoted(finding, SHOWN_FINDING_UNITS));
    }
  }

  std::shared_ptr<const RecordFormat> recordFormat() const override { return records; }

 private:
  const std::string& fileName;
  std::shared_ptr<const RecordFormat> records;  // null for text
};

}  // namespace

ListCounts ConvertFile(InputFile& input, const ListOptions& options, OutputFormat format,
                       WorkerPool& pool) {
  const RecordStatuses statuses = options.work == Work::CheckLookalikes ? RecordStatuses::Check
                                                                         : RecordStatuses::Conversion;
  StandardOutput output(input.name(), format == OutputFormat::Text
                                          ? nullptr
                                          : MakeRecordFormat(format, input.name(), statuses));
  return ConvertStream(input, options, pool, output);
}

}  // namespace idn::cli
