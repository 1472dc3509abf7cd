#include "cli/file_conversion.h"

#include <algorithm>
#include <deque>
#include <future>
#include <stdexcept>
#include <thread>
#include <vector>

#include "batch/list_file.h"
#include "batch/utf8.h"

namespace {

constexpr std::size_t READ_SIZE = std::size_t{1} << 18;

struct ConvertedChunk {
  std::string output;
  std::vector<idn::LineError> errors;  // numbered from the chunk's first line
  std::size_t lines;
};

// Whole lines convert independently, so chunks of them go to worker threads while the reader
// decodes the next; a fresh converter per chunk counts its lines from 1.
ConvertedChunk convertChunk(const std::u16string& text, idn::Direction direction, bool keepGoing) {
  ConvertedChunk chunk;
  idn::ListConverter converter(direction, keepGoing);
  std::u16string converted;
  converted.reserve(text.size() + text.size() / 4);
  converter.feed(text, converted, chunk.errors);
  converter.finish(converted, chunk.errors);
  chunk.lines = converter.lines();
  if (!idn::AppendUtf8FromUtf16(converted, chunk.output)) {
    throw std::logic_error("the list core let a lone surrogate through");
  }
  return chunk;
}

// Just past the last line break in text[from..], or 0 if there is none. A CR counts only when
// the unit after it is known, since an LF there would belong to it.
std::size_t lastLineEnd(std::u16string_view text, std::size_t from) {
  for (std::size_t j = text.size(); j > from; --j) {
    const char16_t c = text[j - 1];
    if (c == u'\n' || (c == u'\r' && j < text.size())) return j;
  }
  return 0;
}

class FileConversion {
 public:
  FileConversion(idn::Direction direction, bool keepGoing, const LineReport& report)
      : direction(direction), keepGoing(keepGoing), report(report) {}

  bool stopped() const { return stop; }
  bool allConverted() const { return !failed; }

  // Hands the whole lines of `text` to a worker and keeps the unfinished last line in `text`.
  // `checked` units at the start of `text` are known to hold no line end.
  void sendWholeLines(std::u16string& text, std::size_t checked) {
    const std::size_t end = lastLineEnd(text, checked > 0 ? checked - 1 : 0);
    if (end == 0) return;
    // Moves the lines and copies only the unfinished rest: a line of 100 MB is not copied.
    std::u16string rest(text, end);
    text.resize(end);
    send(std::move(text));
    text = std::move(rest);
  }

  void send(std::u16string lines) {
    inFlight.push_back(std::async(std::launch::async, [this, lines = std::move(lines)] {
      return convertChunk(lines, direction, keepGoing);
    }));
    while (inFlight.size() > std::max(2u, std::thread::hardware_concurrency()) && !stop) {
      writeFront();
    }
  }

  // Writes every chunk sent so far, in order.
  void drain() {
    while (!inFlight.empty() && !stop) writeFront();
    inFlight.clear();
  }

 private:
  void writeFront() {
    ConvertedChunk chunk = inFlight.front().get();
    inFlight.pop_front();
    idn::WriteStandardOutput(chunk.output);
    for (idn::LineError& error : chunk.errors) {
      error.number += linesBefore;
      report(error);
    }
    linesBefore += chunk.lines;
    if (!chunk.errors.empty()) {
      failed = true;
      stop = !keepGoing;
    }
  }

  idn::Direction direction;
  bool keepGoing;
  const LineReport& report;
  // A future of std::async waits for its thread when destroyed: nothing outlives the object.
  std::deque<std::future<ConvertedChunk>> inFlight;
  std::size_t linesBefore = 0;
  bool failed = false;
  bool stop = false;
};

}  // namespace

bool ConvertFile(idn::InputFile& input, idn::Direction direction, bool keepGoing,
                 const LineReport& report) {
  idn::ListFileDecoder decoder(input.name());
  FileConversion conversion(direction, keepGoing, report);
  // Someone typing names wants each one back at once, not when a chunk is full.
  const bool interactive = input.isTerminal();
  std::vector<char> buffer(READ_SIZE);
  std::u16string text;
  try {
    while (!conversion.stopped()) {
      const std::size_t got = input.read(buffer.data(), buffer.size());
      const std::size_t checked = text.size();
      if (got == 0) {
        decoder.finish(text);
        conversion.send(std::move(text));
        break;
      }
      decoder.feed(std::string_view(buffer.data(), got), text);
      conversion.sendWholeLines(text, checked);
      if (interactive) conversion.drain();
    }
  } catch (const idn::ListFileError&) {
    // The whole lines before the bad bytes are converted and stay written; the line holding
    // them is not.
    conversion.sendWholeLines(text, 0);
    conversion.drain();
    // The reader runs ahead of the writer: bad bytes after a line that already stopped the
    // conversion were never meant to be read.
    if (conversion.stopped()) return false;
    throw;
  }
  conversion.drain();
  return conversion.allConverted();
}
