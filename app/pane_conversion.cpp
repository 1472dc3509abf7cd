#include "app/pane_conversion.h"

#include <QElapsedTimer>
#include <algorithm>
#include <cstring>
#include <exception>
#include <iterator>
#include <latch>
#include <string>
#include <string_view>

#include "app/background.h"
#include "app/name_count.h"
#include "core/list_pipeline.h"
#include "platform/threads.h"
#include "text/name_text.h"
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
  // What fails the lines that hold a lone surrogate, which UTF-8 cannot carry, by line number.
  std::vector<LineError> notText;
};

// A byte that is no UTF-8 stands in for a line that holds a lone surrogate: the core fails
// such a line however it reads, where U+FFFD in its place would convert.
constexpr std::string_view NOT_UTF8 = "\xFF";

LineError notTextError(std::size_t number, std::u16string_view line, std::size_t lone) {
  std::string before;
  AppendUtf8FromUtf16(line.substr(0, lone), before);
  return LineError{number, std::u16string(line),
                   "holds a lone surrogate " + CodePointName(line[lone]) + ", which is not text",
                   CountCharacters(before) + 1};
}

Utf8Lines utf8Lines(const LineList& list) {
  const std::size_t count = static_cast<std::size_t>(list.lineCount());
  Utf8Lines utf8;
  utf8.lines.resize(count);
  utf8.buffers.resize(sliceCount(count));
  std::vector<std::vector<LineError>> notText(utf8.buffers.size());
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
      const QString& text = list.lineText(static_cast<qsizetype>(i));
      const std::u16string_view line(reinterpret_cast<const char16_t*>(text.utf16()),
                                     static_cast<std::size_t>(text.size()));
      const std::size_t start = bytes.size();
      if (!AppendUtf8FromUtf16(line, bytes)) {
        notText[slice].push_back(notTextError(i + 1, line, FindLoneSurrogate(line)));
        bytes.resize(start);
        bytes.append(NOT_UTF8);
      }
      ends.push_back(bytes.size());
    }
    for (std::size_t i = begin, from = 0; i < end; from = ends[i - begin], ++i) {
      utf8.lines[i] = std::string_view(bytes.data() + from, ends[i - begin] - from);
    }
  });
  for (std::vector<LineError>& errors : notText) {
    std::move(errors.begin(), errors.end(), std::back_inserter(utf8.notText));
  }
  return utf8;
}

// Thrown by the sink once the user asked the conversion to stop; the pipeline lets it through.
struct StopRequested {};

// Takes what the core hands on, in order, to be made into a pane's lines once it is all there.
class PaneSink final : public ListSink {
 public:
  PaneSink(const ListOptions& options, Progress& progress, std::size_t sourceBytes,
           const std::vector<LineError>& notText)
      : options(options),
        progress(progress),
        sourceBytes(std::max<std::size_t>(sourceBytes, 1)),
        notText(notText) {
    // ACE names are longer than their Unicode form, by a quarter in a typical list.
    output.reserve(sourceBytes + sourceBytes / 4);
  }

  std::string output;
  std::size_t breaks = 0;
  std::vector<LineError> errors;
  std::size_t linesBeforeFailure = 0;
  // Where a failing line stands in place of the output it did not give: the lines of output
  // before it, and its number.
  std::vector<std::size_t> places, placedLines;

  void write(std::string_view bytes) override {
    if (progress.stopRequested()) throw StopRequested{};
    output.append(bytes);
    breaks += static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n'));
    progress = PREPARED + CONVERTED * std::min(1.0, static_cast<double>(output.size()) /
                                                        static_cast<double>(sourceBytes));
  }

  // In text a failing name comes after the part of its line before it, which is not a line yet.
  // In line mode every failing line stands in its place; in text only one that is not text,
  // and the others come out with their failing names left as they were.
  void failed(const LineError& error) override {
    if (errors.empty()) linesBeforeFailure = breaks;
    while (nextNotText < notText.size() && notText[nextNotText].number < error.number) {
      ++nextNotText;
    }
    const bool isText =
        nextNotText == notText.size() || notText[nextNotText].number != error.number;
    errors.push_back(isText ? error : notText[nextNotText]);
    if (options.lines == LineHolds::OneName) errors.back().column = 0;
    if (options.lines == LineHolds::OneName || !isText) {
      places.push_back(breaks);
      placedLines.push_back(error.number);
    }
  }

  // A window converts names, and reads no master files: nothing is flagged or merely warned of.
  void flagged(const FlaggedName&) override {}
  void warned(const LineWarning&) override {}

  // The shares of the time that turning the pane's lines into UTF-8 and converting them take.
  static constexpr double PREPARED = 0.1;
  static constexpr double CONVERTED = 0.8;

 private:
  const ListOptions& options;
  Progress& progress;
  const std::size_t sourceBytes;
  const std::vector<LineError>& notText;
  std::size_t nextNotText = 0;
};

bool isSameAscii(const QString& text, std::string_view line) {
  if (static_cast<std::size_t>(text.size()) != line.size()) return false;
  const char16_t* units = reinterpret_cast<const char16_t*>(text.utf16());
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (units[i] != static_cast<unsigned char>(line[i]) || units[i] >= 0x80) return false;
  }
  return true;
}

// Whether the other pane holds output lines `begin` to `end` already, all in ASCII, where they
// go: then they need no block of their own, which would only be made to be dropped.
bool holdsAlready(std::size_t begin, std::size_t end, std::size_t shift,
                  const std::vector<std::size_t>& ends, const std::vector<std::size_t>& places,
                  const std::string& output, const LineList& previous) {
  for (std::size_t j = begin; j < end; ++j) {
    while (shift < places.size() && places[shift] <= j) ++shift;
    const std::size_t at = j + shift;
    const std::size_t from = j == 0 ? 0 : ends[j - 1] + 1;
    if (static_cast<qsizetype>(at) >= previous.lineCount() ||
        !isSameAscii(previous.lineText(static_cast<qsizetype>(at)),
                     std::string_view(output).substr(from, ends[j] - from))) {
      return false;
    }
  }
  return true;
}

// A line the other pane holds already keeps its text, shared, not a copy of it: converting a long
// list again, perhaps after a few edits, must not hold it once more for undo.
QString textOf(QString& block, qsizetype from, qsizetype size, const QString* old) {
  if (old && QStringView(block).sliced(from, size) == *old) return *old;
  return LineList::sharedLine(block, from, size);
}

// The output's lines, and each failing line the sink placed, marked, where it stood in `list`;
// `names` gets what the status line counts of them, as NamesInLine counts.
LineList::Lines paneLines(const PaneSink& sink, const LineList& list, const LineList& previous,
                          LineHolds holds, Direction counted, qsizetype& names) {
  const std::string& output = sink.output;
  std::vector<std::size_t> ends;
  ends.reserve(sink.breaks + 1);
  for (const char *at = output.data(), *end = at + output.size(); at != end; ++at) {
    at = static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at)));
    if (!at) break;
    ends.push_back(static_cast<std::size_t>(at - output.data()));
  }
  if (!output.empty() && output.back() != '\n') ends.push_back(output.size());
  const std::vector<std::size_t>& places = sink.places;
  LineList::Lines lines;
  lines.reserve(ends.size() + places.size() + 1);  // and the empty line a pane may add
  lines.resize(ends.size() + places.size());
  names = 0;
  for (std::size_t k = 0; k < places.size(); ++k) {
    LineList::Line& line = lines[places[k] + k];
    line = {list.lineText(static_cast<qsizetype>(sink.placedLines[k]) - 1), true};
    names += NamesInLine(line.text, holds, counted);
  }
  std::vector<qsizetype> namesInSlice(sliceCount(ends.size()));
  inSlices(ends.size(), [&](std::size_t slice, std::size_t begin, std::size_t end) {
    // Output line j stands after the placeholders of the lines that failed before it.
    std::size_t shift = static_cast<std::size_t>(
        std::upper_bound(places.begin(), places.end(), begin) - places.begin());
    if (begin == end) return;
    if (holdsAlready(begin, end, shift, ends, places, output, previous)) {
      for (std::size_t j = begin; j < end; ++j) {
        while (shift < places.size() && places[shift] <= j) ++shift;
        const std::size_t at = j + shift;
        lines[at].text = previous.lineText(static_cast<qsizetype>(at));
        namesInSlice[slice] += NamesInLine(lines[at].text, holds, counted);
      }
      return;
    }
    // The slice's lines in one block, each line break the null that ends a line.
    const std::size_t first = begin == 0 ? 0 : ends[begin - 1] + 1;
    QString block = QString::fromUtf8(output.data() + first,
                                      static_cast<qsizetype>(ends[end - 1] - first));
    char16_t* units = reinterpret_cast<char16_t*>(block.data());
    qsizetype from = 0;
    for (std::size_t j = begin; j < end; ++j) {
      while (shift < places.size() && places[shift] <= j) ++shift;
      const auto* next = std::find(units + from, units + block.size(), u'\n');
      const qsizetype to = next - units;
      if (to < block.size()) units[to] = 0;
      const std::size_t at = j + shift;
      const QString* old =
          static_cast<qsizetype>(at) < previous.lineCount() ? &previous.lineText(at) : nullptr;
      lines[at].text = textOf(block, from, to - from, old);
      namesInSlice[slice] += NamesInLine(lines[at].text, holds, counted);
      from = std::min(to + 1, block.size());
    }
  });
  for (const qsizetype inSlice : namesInSlice) names += inSlice;
  return lines;
}

}  // namespace

std::optional<PaneConversion> ConvertPane(const LineList& list, const LineList& previous,
                                          const ListOptions& options, Progress& progress) {
  QElapsedTimer timer;
  timer.start();
  if (progress.stopRequested()) return std::nullopt;
  MapLargeBlocksApart();
  Utf8Lines utf8 = utf8Lines(list);
  const std::vector<LineError> notText = std::move(utf8.notText);
  std::size_t bytes = 0;
  for (const std::string& buffer : utf8.buffers) bytes += buffer.size();
  progress = PaneSink::PREPARED;
  PaneSink sink(options, progress, bytes, notText);
  PaneConversion result;
  try {
    result.counts = ConvertLineList(utf8.lines, options, conversionWorkers(), sink, "list");
  } catch (const StopRequested&) {
    return std::nullopt;
  }
  utf8 = Utf8Lines();
  if (progress.stopRequested()) return std::nullopt;
  const Direction counted =
      options.direction == Direction::Encode ? Direction::Decode : Direction::Encode;
  result.lines = paneLines(sink, list, previous, options.lines, counted, result.names);
  result.linesBeforeFailure = sink.linesBeforeFailure;
  result.errors = std::move(sink.errors);
  result.milliseconds = timer.elapsed();
  return result;
}

}  // namespace idn
