#include "cli/file_conversion.h"

#include <algorithm>
#include <stdexcept>

#include "cli/messages.h"
#include "cli/unique_stage.h"
#include "core/list_pipeline.h"
#include "platform/output.h"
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

// What idnlist says on standard error of the lines that did not simply convert, on top of a sink
// that says where the rest goes.
template <typename Sink>
class Reporting : public Sink {
 public:
  Reporting(const std::string& fileName, Messages messages,
            std::shared_ptr<const RecordFormat> records)
      : fileName(fileName), messages(messages), records(std::move(records)) {}
  ~Reporting() override { sayMessages(); }

  void failed(const LineError& error) override { AppendLineReport(fileName, error, unsaid); }

  void warned(const LineWarning& warning) override {
    AppendLineReport(
        fileName, LineError{warning.number, warning.text, "warning: " + warning.message}, unsaid);
  }

  void flagged(const FlaggedName& name) override {
    const std::string where = fileName + ":" + std::to_string(name.number) + ": " +
                              quoted(name.unicode, SHOWN_NAME_UNITS, name.hidden) + " (" +
                              quoted(name.ace, SHOWN_NAME_UNITS, name.hidden) + "): ";
    for (const std::string& finding : name.findings) {
      unsaid += ErrorText(where + quoted(finding, SHOWN_FINDING_UNITS));
    }
  }

  // A write of its own for each message made a list with many the writer's work.
  void sayMessages() override {
    if (unsaid.empty()) return;
    say(unsaid);
    unsaid.clear();
  }

  bool messagesInPlace() const override { return messages == Messages::BetweenLines; }

  std::shared_ptr<const RecordFormat> recordFormat() const override { return records; }

 protected:
  virtual void say(std::string_view messages) { WriteStandardError(messages); }

 private:
  const std::string& fileName;
  const Messages messages;
  std::shared_ptr<const RecordFormat> records;  // null for text
  std::string unsaid;
};

// For unique: what the workers write of each name that converts, its key and then the name as
// written, for the sink to weigh in input order.
class UniqueKeys final : public RecordFormat {
 public:
  void append(const NameRecord& record, std::string& out) const override {
    if (record.outcome.status == NameOutcome::Status::Failed) return;
    AppendKeyedName(NameKey::Of(record.ascii, record.input), record.line, record.input, out);
  }
  bool bothForms() const override { return false; }
  std::size_t bytesBesideName() const override { return KEYED_NAME_EXTRA_BYTES; }
};

using StandardOutput = Reporting<StandardOutputSink>;

class UniqueOutput final : public Reporting<StandardOutputSink> {
 public:
  UniqueOutput(const std::string& fileName, Messages messages, NameParts& names)
      : Reporting(fileName, messages, std::make_shared<UniqueKeys>()), names(names) {}

  std::shared_ptr<ChunkStage> chunkStage() override { return std::make_shared<UniqueStage>(names); }

 private:
  NameParts& names;
};

}  // namespace

// Four parts keep every worker busy here: the more parts, the more of them grow their tables at
// once, and a part growing is what the chunks wait for.
constexpr std::size_t MOST_NAME_PARTS = 4;

UniqueNames::UniqueNames(const WorkerPool& pool)
    : names(std::make_unique<NameParts>(
          pool.threads() == 0 ? 1 : std::min(pool.threads() + 1, MOST_NAME_PARTS))) {}

UniqueNames::~UniqueNames() = default;

std::string UniqueNames::summary() const {
  std::size_t dropped = 0, otherwiseWritten = 0;
  for (const NamePart& part : names->parts) {
    dropped += part.dropped;
    otherwiseWritten += part.otherwiseWritten;
  }
  return std::to_string(dropped) + (dropped == 1 ? " name" : " names") +
         " dropped as written before, " + std::to_string(otherwiseWritten) +
         " of them only in another form or case";
}

ListCounts UniqueNames::convertFile(InputFile& input, const ListOptions& options, WorkerPool& pool,
                                    Messages messages) {
  UniqueOutput output(input.name(), messages, *names);
  try {
    return ConvertStream(input, options, pool, output);
  } catch (const ListFileError& error) {
    // Not an error of this file alone: the run ends here.
    if (names->holdsUnwritten) throw std::runtime_error(error.what());
    throw;
  }
}

ListCounts ConvertFile(InputFile& input, const ListOptions& options, OutputFormat format,
                       WorkerPool& pool, Messages messages) {
  const RecordStatuses statuses =
      options.work == Work::CheckLookalikes ? RecordStatuses::Check : RecordStatuses::Conversion;
  StandardOutput output(
      input.name(), messages,
      format == OutputFormat::Text ? nullptr : MakeRecordFormat(format, input.name(), statuses));
  return ConvertStream(input, options, pool, output);
}

}  // namespace idn::cli
