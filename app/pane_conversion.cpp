#include "app/pane_conversion.h"

#include <QElapsedTimer>
#include <algorithm>
#include <cstring>
#include <exception>
#include <latch>
#include <string>
#include <string_view>

#include "app/background.h"
#include "core/list_pipeline.h"
#include "platform/threads.h"
#include "text/utf8.h"

namespace idn {

namespace {

// The window's workers, one for each CPU but the one that hands lines out and takes them back.
WorkerPool& conversionWorkers() {
  static WorkerPool workers(ProcessorCount() - 1);
  return workers;
}

// How many slices inSlices cuts `items` things into.
std::size_t sliceCount(std::size_t items) {
  constexpr std::size_t SMALLEST_SLICE = 1 << 14;
  return std::clamp<std::size_t>(items / SMALLEST_SLICE, 1, conversionWorkers().threads() + 1);
}

// Runs `work(slice, begin, end)` for every slice of `items` things on the workers and the calling
// thread, and returns once all are done; rethrows what one threw. A million lines read one by one
// wait on memory more than they compute, and so many waits overlap.
template <typename Work>
void inSlices(std::size_t items, Work work) {
  WorkerPool& pool = conversionWorkers();
  const std::size_t slices = sliceCount(items);
  std::vector<std::exception_ptr> failures(slices);
  std::latch done(static_cast<std::ptrdiff_t>(slices));
  auto run = [&](std::size_t slice) {
    try {
      work(slice, items * slice / slices, items * (slice + 1) / slices);
    } catch (...) {
      failures[slice] = std::current_exception();
    }
    done.count_down();
  };
  for (std::size_t slice = 1; slice < slices; ++slice) pool.post([&run, slice] { run(slice); });
  run(0);
  while (!done.try_wait()) {
    if (pool.runOne()) continue;
    done.wait();
  }
  for (const std::exception_ptr& failure : failures) {
    if (failure) std::rethrow_exception(failure);
  }
}

// The pane's lines in UTF-8, as the core takes them: a buffer for each slice of them, not a
// string for each line, whose million allocations would take longer than converting the names.
struct Utf8Lines {
  std::vector<std::string> buffers;
  std::vector<std::string_view> lines;
};

Utf8Lines utf8Lines(const LineList& list) {
  const std::size_t count = static_cast<std::size_t>(list.lineCount());
  Utf8Lines utf8;
  utf8.lines.resize(count);
  utf8.buffers.resize(sliceCount(count));
  inSlices(count, [&](std::size_t slice, std::size_t begin, std::size_t end) {
    std::string& bytes = utf8.buffers[slice];
    std::size_t units = 0;
    for (std::size_t i = begin; i < end; ++i) {
      units += static_cast<std::size_t>(list.lineText(static_cast<qsizetype>(i)).size());
    }
    bytes.reserve(units + units / 8);
    std::vector<std::size_t> ends;
    ends.reserve(end - begin);
    for (std::size_t i = begin; i < end; ++i) {
      const QString& line = list.lineText(static_cast<qsizetype>(i));
      // A lone surrogate becomes U+FFFD, which fails the line as it fails a name.
      AppendUtf8FromUtf16(
          {reinterpret_cast<const char16_t*>(line.utf16()), static_cast<std::size_t>(line.size())},
          bytes);
      ends.push_back(bytes.size());
    }
    for (std::size_t i = begin, from = 0; i < end; from = ends[i - begin], ++i) {
      utf8.lines[i] = std::string_view(bytes.data() + from, ends[i - begin] - from);
    }
  });
  return utf8;
}

// Thrown by the sink once the user asked the conversion to stop; the pipeline lets it through.
struct StopRequested {};

// Takes what the core hands on, in order, to be made into a pane's lines once it is all there.
class PaneSink final : public ListSink {
 public:
  PaneSink(Progress& progress, std::size_t sourceBytes)
      : progress(progress), sourceBytes(std::max<std::size_t>(sourceBytes, 1)) {
    // ACE names are longer than their Unicode form, by a quarter in a typical list.
    output.reserve(sourceBytes + sourceBytes / 4);
  }

  std::string output;
  std::size_t breaks = 0;
  std::vector<LineError> errors;
  std::vector<std::size_t> failedAt;  // for each error, the lines of output before it

  void write(std::string_view bytes) override {
    if (progress.stopRequested()) throw StopRequested{};
    output.append(bytes);
    breaks += static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n'));
    progress = PREPARED + CONVERTED * std::min(1.0, static_cast<double>(output.size()) /
                                                        static_cast<double>(sourceBytes));
  }

  // In text a failing name comes after the part of its line before it, which is not a line yet.
  void failed(const LineError& error) override {
    failedAt.push_back(breaks);
    errors.push_back(error);
  }

  // A window converts names, and reads no master files: nothing is flagged or merely warned of.
  void flagged(const FlaggedName&) override {}
  void warned(const LineWarning&) override {}

  // The shares of the time that turning the pane's lines into UTF-8 and converting them take.
  static constexpr double PREPARED = 0.1;
  static constexpr double CONVERTED = 0.8;

 private:
  Progress& progress;
  const std::size_t sourceBytes;
};

bool isSameAscii(const QString& text, std::string_view line) {
  if (static_cast<std::size_t>(text.size()) != line.size()) return false;
  const char16_t* units = reinterpret_cast<const char16_t*>(text.utf16());
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (units[i] != static_cast<unsigned char>(line[i]) || units[i] >= 0x80) return false;
  }
  return true;
}

// A line the other pane holds already keeps its text, shared, not a copy of it: converting a long
// list again, perhaps after a few edits, must not hold it once more for undo.
QString textOf(std::string_view line, const QString* old) {
  if (old && isSameAscii(*old, line)) return *old;
  QString text = QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
  return old && *old == text ? *old : text;
}

// The output's lines, and in line mode a marked empty placeholder where each failing line stood.
LineList::Lines paneLines(const PaneSink& sink, bool placeholders, const LineList& previous) {
  const std::string& output = sink.output;
  std::vector<std::size_t> ends;
  ends.reserve(sink.breaks + 1);
  for (const char *at = output.data(), *end = at + output.size(); at != end; ++at) {
    at = static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at)));
    if (!at) break;
    ends.push_back(static_cast<std::size_t>(at - output.data()));
  }
  if (!output.empty() && output.back() != '\n') ends.push_back(output.size());
  const std::vector<std::size_t> noPlaces;
  const std::vector<std::size_t>& places = placeholders ? sink.failedAt : noPlaces;
  LineList::Lines lines;
  lines.reserve(ends.size() + places.size() + 1);  // and the empty line a pane may add
  lines.resize(ends.size() + places.size());
  for (std::size_t k = 0; k < places.size(); ++k) lines[places[k] + k].marked = true;
  inSlices(ends.size(), [&](std::size_t, std::size_t begin, std::size_t end) {
    // Output line j stands after the placeholders of the lines that failed before it.
    std::size_t shift = static_cast<std::size_t>(
        std::upper_bound(places.begin(), places.end(), begin) - places.begin());
    for (std::size_t j = begin; j < end; ++j) {
      while (shift < places.size() && places[shift] <= j) ++shift;
      const std::size_t from = j == 0 ? 0 : ends[j - 1] + 1;
      const std::size_t at = j + shift;
      const QString* old =
          static_cast<qsizetype>(at) < previous.lineCount() ? &previous.lineText(at) : nullptr;
      lines[at].text = textOf(std::string_view(output).substr(from, ends[j] - from), old);
    }
  });
  return lines;
}

}  // namespace

std::optional<PaneConversion> ConvertPane(const LineList& list, const LineList& previous,
                                          const ListOptions& options, Progress& progress) {
  QElapsedTimer timer;
  timer.start();
  if (progress.stopRequested()) return std::nullopt;
  Utf8Lines utf8 = utf8Lines(list);
  std::size_t bytes = 0;
  for (const std::string& buffer : utf8.buffers) bytes += buffer.size();
  progress = PaneSink::PREPARED;
  PaneSink sink(progress, bytes);
  PaneConversion result;
  try {
    result.counts = ConvertLineList(utf8.lines, options, conversionWorkers(), sink, "list");
  } catch (const StopRequested&) {
    return std::nullopt;
  }
  utf8 = Utf8Lines();
  if (progress.stopRequested()) return std::nullopt;
  result.lines = paneLines(sink, options.lines == LineHolds::OneName, previous);
  result.linesBeforeFailure = sink.failedAt.empty() ? 0 : sink.failedAt.front();
  result.errors = std::move(sink.errors);
  result.milliseconds = timer.elapsed();
  return result;
}

}  // namespace idn
