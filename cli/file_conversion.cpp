#include "cli/file_conversion.h"

#include "cli/messages.h"
#include "cli/unique_writer.h"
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

  void failed(const LineError& error) override { unsaid += LineReport(fileName, error); }

  void warned(const LineWarning& warning) override {
    unsaid += LineReport(fileName,
                         LineError{warning.number, warning.text, "warning: " + warning.message});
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

class UniqueOutput final : public Reporting<ListSink> {
 public:
  UniqueOutput(const std::string& fileName, Messages messages, UniqueNames& unique, bool ahead)
      : Reporting(fileName, messages, std::make_shared<UniqueKeys>()),
        writer(unique, fileName, ahead) {}

  void write(std::string_view bytes) override { writer.names(bytes); }
  void finish() { writer.finish(); }

 private:
  void say(std::string_view messages) override { writer.messages(messages); }

  UniqueWriter writer;
};

}  // namespace

bool UniqueNames::add(const NameKey& key, std::string_view input) {
  switch (names.add(key)) {
    case NameSet::Seen::New:
      return true;
    case NameSet::Seen::AgainOtherwiseWritten:
      // Written otherwise than the name kept, but perhaps as one dropped before.
      if (variants.add(NameKey::Written(input)) == NameSet::Seen::New) ++otherwiseWritten;
      break;
    case NameSet::Seen::Again:
      break;
  }
  ++dropped;
  return false;
}

std::string UniqueNames::summary() const {
  return std::to_string(dropped) + (dropped == 1 ? " name" : " names") +
         " dropped as written before, " + std::to_string(otherwiseWritten) +
         " of them only in another form or case";
}

ListCounts UniqueNames::convertFile(InputFile& input, const ListOptions& options, WorkerPool& pool,
                                    Messages messages) {
  // The reader has the other CPUs' work to hand out; the set is filled beside it.
  UniqueOutput output(input.name(), messages, *this, pool.threads() > 0);
  const ListCounts counts = ConvertStream(input, options, pool, output);
  output.finish();
  return counts;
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
