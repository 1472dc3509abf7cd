#include "app/pane_conversion.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <algorithm>
#include <string>
#include <string_view>

#include "app/background.h"
#include "core/list_pipeline.h"
#include "platform/threads.h"

namespace idn {

namespace {

// Lines go to the core in UTF-8; most names are ASCII, and skip the encoder.
std::string utf8Of(const QString& text) {
  const char16_t* units = reinterpret_cast<const char16_t*>(text.utf16());
  std::string bytes(static_cast<std::size_t>(text.size()), '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (units[i] >= 0x80) {
      const QByteArray utf8 = text.toUtf8();
      return std::string(utf8.constData(), static_cast<std::size_t>(utf8.size()));
    }
    bytes[i] = static_cast<char>(units[i]);
  }
  return bytes;
}

// Thrown by the sink once the user asked the conversion to stop; the pipeline lets it through.
struct StopRequested {};

// Makes lines for a pane of what the core hands on, in order, as it comes.
class PaneSink final : public ListSink {
 public:
  PaneSink(const ListOptions& options, Progress& progress, qsizetype sourceLines)
      : options(options), progress(progress), sourceLines(std::max<qsizetype>(sourceLines, 1)) {
    result.lines.reserve(static_cast<std::size_t>(sourceLines) + 1);
  }

  PaneConversion result;

  void write(std::string_view bytes) override {
    if (progress.stopRequested()) throw StopRequested{};
    for (std::size_t end; (end = bytes.find('\n')) != std::string_view::npos;) {
      if (pending.empty()) {
        add(bytes.substr(0, end));
      } else {
        pending.append(bytes.substr(0, end));
        add(pending);
        pending.clear();
      }
      bytes.remove_prefix(end + 1);
    }
    pending.append(bytes);
    progress = PREPARED + (1 - PREPARED) * std::min(1.0, static_cast<double>(result.lines.size()) /
                                                            static_cast<double>(sourceLines));
  }

  // In text a failing name comes after the part of its line before it, which is not a line yet.
  void failed(const LineError& error) override {
    if (result.errors.empty()) result.linesBeforeFailure = result.lines.size();
    result.errors.push_back(error);
    if (options.lines == LineHolds::OneName) result.lines.push_back({QString(), true});
  }

  // A window converts names, and reads no master files: nothing is flagged or merely warned of.
  void flagged(const FlaggedName&) override {}
  void warned(const LineWarning&) override {}

  // Turning the pane's lines into UTF-8 takes this share of the time.
  static constexpr double PREPARED = 0.1;

 private:
  void add(std::string_view line) {
    result.lines.push_back({QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()))});
  }

  const ListOptions& options;
  Progress& progress;
  const qsizetype sourceLines;
  std::string pending;  // the start of a line of text whose end has not come yet
};

// The window's workers, one for each CPU but the one that hands lines out and takes them back.
WorkerPool& conversionWorkers() {
  static WorkerPool workers(ProcessorCount() - 1);
  return workers;
}

}  // namespace

std::optional<PaneConversion> ConvertPane(const LineList& list, const ListOptions& options,
                                          Progress& progress) {
  QElapsedTimer timer;
  timer.start();
  constexpr qsizetype LINES_BETWEEN_LOOKS = 1 << 16;
  std::vector<std::string> lines;
  lines.reserve(static_cast<std::size_t>(list.lineCount()));
  for (qsizetype i = 0; i < list.lineCount(); ++i) {
    if (i % LINES_BETWEEN_LOOKS == 0) {
      if (progress.stopRequested()) return std::nullopt;
      progress = PaneSink::PREPARED * static_cast<double>(i) /
                 static_cast<double>(list.lineCount());
    }
    lines.push_back(utf8Of(list.lineText(i)));
  }
  PaneSink sink(options, progress, list.lineCount());
  try {
    sink.result.counts = ConvertLineList(lines, options, conversionWorkers(), sink, "list");
  } catch (const StopRequested&) {
    return std::nullopt;
  }
  sink.result.milliseconds = timer.elapsed();
  return std::move(sink.result);
}

}  // namespace idn
