#include "core/list_pipeline.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "core/chunk_conversion.h"
#include "core/names_in_text.h"
#include "core/table_rows.h"
#include "core/zone_scanner.h"
#include "files/list_file_decoder.h"
#include "files/system_encoding.h"
#include "platform/output.h"
#include "text/byte_scan.h"
#include "text/utf8.h"

namespace idn {

namespace {

constexpr std::size_t READ_SIZE = std::size_t{1} << 18;
constexpr std::size_t MEGABYTE = std::size_t{1} << 20;
// The most one line may take: a name of 100 MB converts, an endless line (/dev/zero) stops here
// rather than where memory runs out. Text mode cuts a longer line between names.
constexpr std::size_t MAX_LINE_BYTES = 256 * MEGABYTE;
// How long input may pause before what has been read is converted and written out.
constexpr int IDLE_MILLISECONDS = 10;

struct Job {
  std::string text;
  std::span<const std::string_view> lines;  // or the caller's lines
  std::uint64_t textOffset = 0;             // where in the decoded text of the file it starts
  std::size_t firstLine = 1;   // the number of its first line, counted only for records
  std::size_t lineBreaks = 0;  // and how many line breaks it holds
  bool last = false;           // it ends where the file ends
  ChunkPlace place;
  ConvertedChunk result;
  std::exception_ptr failure;
  bool done = false;  // guarded by Shared::mutex
};

// What the workers share with the reader. It outlives a conversion that stopped early, whose
// later chunks may still be queued.
struct Shared {
  Shared(const ListOptions& options, std::shared_ptr<const RecordFormat> records)
      : options(options), records(std::move(records)) {}
  const ListOptions options;
  const std::shared_ptr<const RecordFormat> records;  // null unless the sink asks for records
  std::atomic<bool> cancelled{false};
  std::mutex mutex;
  std::condition_variable finished;
};

void convert(Job& job, const Shared& shared, NameConverter& names) {
  const ListOptions& options = shared.options;
  try {
    if (!job.lines.empty()) {
      job.result = ConvertLineList(job.lines, options, names);
    } else if (shared.records) {
      NameRecords records(*shared.records, options, job.firstLine, job.place.column,
                          job.lineBreaks);
      job.result = ConvertLines(job.text, options, names, job.place, &records);
    } else {
      job.result = ConvertLines(job.text, options, names, job.place);
    }
  } catch (...) {
    job.failure = std::current_exception();  // the reader rethrows it in the chunk's turn
  }
  job.text = std::string();
}

class Pipeline {
 public:
  Pipeline(const std::string& fileName, const ListFileDecoder& decoder, const ListOptions& options,
           WorkerPool& pool, ListSink& sink)
      : fileName(fileName),
        decoder(decoder),
        pool(pool),
        sink(sink),
        shared(std::make_shared<Shared>(options, sink.recordFormat())),
        names(MakeNameConverter(options)),
        // One loop without hand-offs when there are no workers; else a chunk for each worker
        // and the reader, and one more being read: no more memory than that.
        limit(pool.threads() == 0 ? 0 : pool.threads() + 2) {
    if (options.lines == LineHolds::Field && options.field.table == FieldChoice::Table::Csv) {
      tableRows.emplace(options.field);
    }
  }

  ~Pipeline() { shared->cancelled = true; }

  bool stopped() const { return stop; }
  const ListCounts& counts() const { return written; }

  // Sends the whole lines of `text` and keeps its unfinished last line there; false if there
  // were none. The first `checked` bytes of `text` are known to hold no line break.
  bool sendWholeLines(std::string& text, std::size_t checked) {
    // A master file's entry may go on over lines: its chunks end where an entry does.
    // So may a quoted field of a CSV table's row.
    const bool zone = shared->options.lines == LineHolds::Zone;
    const std::size_t end = zone        ? zoneEntries.lastEnd(text)
                            : tableRows ? tableRows->lastEnd(text)
                                        : LastLineEnd(text, checked > 0 ? checked - 1 : 0);
    if (end == 0) return false;
    if (zone) zoneEntries.drop(end);
    if (tableRows) tableRows->drop(end);
    sendFront(text, end, false);
    return true;
  }

  // Sends text[0, cut) of a line of text that goes on after it, cut between names.
  void sendPiece(std::string& text, std::size_t cut) { sendFront(text, cut, true); }

  // Sends the first `end` bytes of `text` and keeps the rest there. Copies the smaller part:
  // neither a line of 100 MB nor a chunk of whole lines is copied.
  void sendFront(std::string& text, std::size_t end, bool goesOn) {
    if (end < text.size() - end) {
      std::string front(text, 0, end);
      text.erase(0, end);
      send(std::move(front), false, goesOn);
    } else {
      std::string rest(text, end);
      text.resize(end);
      send(std::move(text), false, goesOn);
      text = std::move(rest);
    }
  }

  // Sends the rest of the text once the file has ended.
  void sendLast(std::string text) { send(std::move(text), true); }

  // Sends lines the caller holds, which must stay there until the pipeline is drained.
  void sendLines(std::span<const std::string_view> lines) {
    if (stop || lines.empty()) return;
    callerLines = true;
    auto job = std::make_shared<Job>();
    job->lines = lines;
    post(std::move(job));
  }

  // Sends an unfinished last line that ends in CR, as input has paused: whoever wrote it waits
  // for its answer, not for the byte after it. Returns true if it did; an LF that follows then
  // goes to sendLineFeed.
  bool sendLineEndingInCr(std::string& text) {
    if (text.empty() || text.back() != '\r') return false;
    // In a zone file only where the CR ends an entry: one continued over lines is not cut.
    if (shared->options.lines == LineHolds::Zone) {
      if (zoneEntries.lastEnd(text, ZoneEntryEnds::TrailingCr::EndsItsLine) != text.size()) {
        return false;
      }
      zoneEntries.drop(text.size());
    }
    if (tableRows) {
      if (tableRows->lastEnd(text, true) != text.size()) return false;
      tableRows->drop(text.size());
    }
    send(std::move(text));
    text = std::string();
    return true;
  }

  // The LF of a CR LF whose CR ended a line sent at a pause: no line of its own, but text keeps
  // its line break whole.
  void sendLineFeed() {
    if (stop) return;
    auto job = std::make_shared<Job>();
    job->textOffset = textSent++;
    // Records hold no text between names.
    if (shared->options.lines != LineHolds::OneName && !shared->records) {
      job->result.output.push_back('\n');
    }
    job->done = true;
    if (limit == 0) {
      write(*job);
      return;
    }
    enqueue(std::move(job));
  }

  // Waits until no worker converts a chunk any more, writing none: the caller's lines may go
  // once a conversion that stopped by an exception returns.
  void abandon() {
    shared->cancelled = true;
    for (const std::shared_ptr<Job>& job : inFlight) {
      while (!isDone(*job)) {
        if (pool.runOne()) continue;
        std::unique_lock<std::mutex> lock(shared->mutex);
        shared->finished.wait(lock, [&job] { return job->done; });
      }
    }
    inFlight.clear();
  }

  // Writes every chunk sent so far, in order.
  void drain() {
    while (!inFlight.empty() && !stop) writeFront();
    // Chunks after a line that stopped the conversion are dropped, but a worker may still be
    // converting one: with the caller's lines, it must be done before they may go.
    if (callerLines) {
      abandon();
    } else {
      inFlight.clear();
    }
  }

  // Writes the chunks at the front that are converted already, without waiting for any.
  void writeFinished() {
    while (!inFlight.empty() && !stop && isDone(*inFlight.front())) writeFront();
  }

  // Memory ran out while line `line` of `bytes` bytes was read or converted.
  ListFileError outOfMemory(std::size_t line, std::size_t bytes) const {
    return OutOfMemoryError(fileName, line, bytes);
  }

 private:
  void send(std::string text, bool last = false, bool goesOn = false) {
    if (stop || text.empty()) return;
    auto job = std::make_shared<Job>();
    job->textOffset = textSent;
    job->last = last;
    job->place = ChunkPlace{column, goesOn};
    if (textSent == 0 && shared->options.lines == LineHolds::Field &&
        shared->options.field.number == 0) {
      job->place.firstRowIsHeader = true;
      nameTheField(text);
    }
    column = goesOn ? column + CountCharacters(text) : 1;
    textSent += text.size();
    if (shared->records) {
      job->firstLine = linesSent + 1;
      job->lineBreaks = CountLineBreaks(text);
      linesSent += job->lineBreaks;
    }
    job->text = std::move(text);
    post(std::move(job));
  }

  // Finds the field a table's first row names, before any chunk is converted. Throws
  // ListFileError if there is none.
  void nameTheField(std::string_view text) {
    ListOptions options = shared->options;
    options.field.number = FieldNamed(text, options.field, options.field.name);
    if (options.field.number == 0) {
      stop = true;
      throw ListFileError(fileName + ":1: no field is named \"" + options.field.name +
                          "\" in the first row");
    }
    shared = std::make_shared<Shared>(options, shared->records);
  }

  void post(std::shared_ptr<Job> job) {
    if (limit == 0) {
      convert(*job, *shared, *names);
      write(*job);
      return;
    }
    pool.post([job, shared = shared] {
      if (!shared->cancelled) convert(*job, *shared, *MakeNameConverter(shared->options));
      {
        std::lock_guard<std::mutex> lock(shared->mutex);
        job->done = true;
      }
      shared->finished.notify_all();
    });
    enqueue(std::move(job));
  }

  void enqueue(std::shared_ptr<Job> job) {
    inFlight.push_back(std::move(job));
    while (inFlight.size() > limit && !stop) writeFront();
  }

  void writeFront() {
    const std::shared_ptr<Job> job = std::move(inFlight.front());
    inFlight.pop_front();
    // Rather than wait, the reader converts a queued chunk itself: it is one more CPU.
    for (;;) {
      if (isDone(*job)) break;
      if (pool.runOne()) continue;
      std::unique_lock<std::mutex> lock(shared->mutex);
      shared->finished.wait(lock, [&job] { return job->done; });
      break;
    }
    write(*job);
  }

  bool isDone(const Job& job) const {
    std::lock_guard<std::mutex> lock(shared->mutex);
    return job.done;
  }

  void write(Job& job) {
    if (job.failure) {
      stop = true;
      try {
        std::rethrow_exception(job.failure);
      } catch (const std::bad_alloc&) {
        throw outOfMemory(written.lines + 1, 0);  // before the chunk's first line was converted
      }
    }
    ConvertedChunk& chunk = job.result;
    const std::string_view output = chunk.output;
    std::size_t at = 0;
    for (ChunkEvent& event : chunk.events) {
      if (event.outputAt > at) sink.write(output.substr(at, event.outputAt - at));
      at = event.outputAt;
      if (LineError* error = std::get_if<LineError>(&event.what)) {
        error->number += written.lines;
        sink.failed(*error);
      } else if (FlaggedName* name = std::get_if<FlaggedName>(&event.what)) {
        name->number += written.lines;
        sink.flagged(*name);
      } else {
        LineWarning& warning = std::get<LineWarning>(event.what);
        warning.number += written.lines;
        sink.warned(warning);
      }
    }
    if (at < output.size()) sink.write(output.substr(at));
    if (chunk.badBytes) {
      stop = true;
      throw decoder.uncheckedFault(job.textOffset + chunk.badBytes->at,
                                   chunk.badBytes->cutOff && job.last,
                                   written.lines + chunk.counts.lines);
    }
    if (chunk.outOfMemory) {
      stop = true;
      throw outOfMemory(written.lines + chunk.outOfMemory->number, chunk.outOfMemory->bytes);
    }
    written += chunk.counts;
    stop = chunk.stopped;
  }

  const std::string& fileName;
  const ListFileDecoder& decoder;
  WorkerPool& pool;
  ListSink& sink;
  std::shared_ptr<Shared> shared;
  std::unique_ptr<NameConverter> names;  // for the chunks the reader converts itself
  std::size_t limit;
  std::deque<std::shared_ptr<Job>> inFlight;
  ZoneEntryEnds zoneEntries;
  std::optional<TableRowEnds> tableRows;  // for a CSV table
  ListCounts written;                     // of the chunks handed to the sink
  std::uint64_t textSent = 0;
  std::size_t linesSent = 0;  // for records, whose workers number lines as they write them
  std::size_t column = 1;     // where the text sent next starts in its line
  bool stop = false;
  bool callerLines = false;  // chunks point into lines the caller holds
};

}  // namespace

void StandardOutputSink::write(std::string_view bytes) { WriteStandardOutput(bytes); }

ListCounts ConvertStream(InputFile& input, const ListOptions& options, WorkerPool& pool,
                         ListSink& sink) {
  const std::string& fileName = input.name();
  ListFileDecoder decoder(fileName, input.givesUtf8() ? "UTF-8" : SystemEncoding());
  Pipeline pipeline(fileName, decoder, options, pool, sink);
  std::vector<char> buffer;
  std::string text;
  std::size_t checked = 0;  // bytes at the start of `text` known to hold no line break
  bool afterCr = false;     // the line sent last ended in CR: an LF opening `text` is its own
  std::size_t uncut = 0;    // bytes at the start of `text` known to hold no place to cut it
  try {
    buffer.resize(READ_SIZE);
    while (!pipeline.stopped()) {
      const std::size_t got = input.read(buffer.data(), buffer.size());
      try {
        if (got == 0) {
          decoder.finish(text);
        } else {
          decoder.feed(std::string_view(buffer.data(), got), text);
        }
      } catch (const ListFileError&) {
        // The whole lines before the bad bytes are converted and stay written; the line holding
        // them is not.
        pipeline.sendWholeLines(text, checked);
        pipeline.drain();
        // The reader runs ahead of the writer: bad bytes after a line that already stopped the
        // conversion were never meant to be read.
        if (pipeline.stopped()) return pipeline.counts();
        throw;
      }
      if (afterCr && !text.empty()) {
        afterCr = false;
        if (text[0] == '\n') {
          text.erase(0, 1);
          pipeline.sendLineFeed();
        }
      }
      const std::size_t lineEnd =
          checked + FindLineBreak(text.data() + checked, text.size() - checked);
      if (lineEnd > MAX_LINE_BYTES) {
        pipeline.drain();
        if (pipeline.stopped()) return pipeline.counts();
        throw pipeline.outOfMemory(pipeline.counts().lines + 1, lineEnd);
      }
      if (got == 0) {
        pipeline.sendLast(std::move(text));
        break;
      }
      // A pipe gives a few kilobytes a read: chunks of those would cost more to hand out than
      // to convert. What is read goes out once there is a chunk of it, or input pauses.
      const bool waiting = input.inputWaiting(0);
      if (waiting && text.size() < READ_SIZE) continue;
      if (pipeline.sendWholeLines(text, checked)) uncut = 0;
      // Text needs no whole line: a long one goes in pieces, so an endless one runs in the
      // memory of a few.
      if (options.lines == LineHolds::Text && text.size() >= READ_SIZE) {
        const std::size_t cut = LastCutBetweenNames(text, uncut);
        if (cut > 0) pipeline.sendPiece(text, cut);
        uncut = text.size();
      }
      checked = text.size();
      if (waiting) continue;
      // Someone typing names, or a program that waits for each answer, gets it at once. A bulk
      // producer refills the pipe within moments: draining at every pause would keep only a
      // chunk or two in flight.
      pipeline.writeFinished();
      if (!input.inputWaiting(IDLE_MILLISECONDS)) {
        afterCr = pipeline.sendLineEndingInCr(text);
        if (afterCr) checked = uncut = 0;
        pipeline.drain();
      }
    }
  } catch (const std::bad_alloc&) {
    // The chunks in flight give their memory back; the whole lines still held go out, copied
    // apart from the long one; then the long one goes, and is named.
    pipeline.drain();
    pipeline.sendWholeLines(text, checked);
    pipeline.drain();
    const std::size_t bytes = text.size();
    text = std::string();
    throw pipeline.outOfMemory(pipeline.counts().lines + 1, bytes);
  }
  pipeline.drain();
  return pipeline.counts();
}

ListCounts ConvertLineList(std::span<const std::string_view> lines, const ListOptions& options,
                           WorkerPool& pool, ListSink& sink, const std::string& listName) {
  const ListFileDecoder decoder(listName, "UTF-8");
  Pipeline pipeline(listName, decoder, options, pool, sink);
  std::size_t begin = 0;
  std::size_t bytes = 0;
  try {
    for (std::size_t j = 0; j < lines.size() && !pipeline.stopped(); ++j) {
      bytes += lines[j].size() + 1;
      if (bytes < READ_SIZE && j + 1 < lines.size()) continue;
      pipeline.sendLines(lines.subspan(begin, j + 1 - begin));
      begin = j + 1;
      bytes = 0;
    }
    pipeline.drain();
  } catch (...) {
    // What the sink threw (a user who stopped the conversion, say) leaves chunks queued that
    // point into the caller's lines.
    pipeline.abandon();
    throw;
  }
  return pipeline.counts();
}

}  // namespace idn
