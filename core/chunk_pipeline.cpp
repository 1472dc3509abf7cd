#include "core/chunk_pipeline.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <new>
#include <variant>

#include "core/chunk_conversion.h"
#include "text/byte_scan.h"
#include "text/utf8.h"

namespace idn {

namespace {

// The fewest bytes whose line breaks are counted at once while a chunk of records is cut.
constexpr std::size_t MIN_COUNT_STEP = 64;

}  // namespace

// A chunk from its sending to its writing, and what became of it.
struct ChunkPipeline::Job {
  // The text sent, which the pieces it was cut into share; the chunk's own part of it.
  std::shared_ptr<std::string> sent;
  std::string_view text;
  std::span<const std::string_view> lines;  // or the caller's lines
  std::uint64_t textOffset = 0;             // where in the decoded text of the file it starts
  std::size_t firstLine = 1;   // the number of its first line, counted only for records
  std::size_t sequence = 0;    // the chunk's place among the list's chunks, for a ChunkStage
  bool staged = false;         // it goes through that stage
  std::size_t lineBreaks = 0;  // and how many line breaks it holds
  bool last = false;           // it ends where the file ends
  ChunkPlace place;
  ConvertedChunk result;
  std::exception_ptr failure;
  bool done = false;  // guarded by Shared::mutex
  // While the stage holds the chunk.
  std::shared_ptr<Job> self;
  std::shared_ptr<Shared> selfShared;
};

// What the workers share with the reader. It outlives a conversion that stopped early, whose
// later chunks may still be queued.
struct ChunkPipeline::Shared {
  Shared(const ListOptions& options, std::shared_ptr<const RecordFormat> records,
         std::shared_ptr<ChunkStage> stage)
      : options(options), records(std::move(records)), stage(std::move(stage)) {}
  const ListOptions options;
  const std::shared_ptr<const RecordFormat> records;  // null unless the sink asks for records
  const std::shared_ptr<ChunkStage> stage;            // null unless the sink has one
  std::atomic<bool> cancelled{false};
  std::mutex mutex;
  std::condition_variable finished;
};

void ChunkPipeline::convert(Job& job, const Shared& shared, NameConverter& names) {
  const ListOptions& options = shared.options;
  try {
    std::string output = std::move(job.result.output);
    if (!job.lines.empty()) {
      job.result = ConvertLineList(job.lines, options, names);
    } else if (shared.records) {
      NameRecords records(*shared.records, options, job.firstLine, job.place.column,
                          job.lineBreaks);
      job.result = ConvertLines(job.text, options, names, job.place, &records, std::move(output));
    } else {
      job.result = ConvertLines(job.text, options, names, job.place, nullptr, std::move(output));
    }
  } catch (...) {
    job.failure = std::current_exception();  // the reader rethrows it in the chunk's turn
  }
}

ChunkPipeline::ChunkPipeline(const std::string& fileName, const ListFileDecoder& decoder,
                             const ListOptions& options, WorkerPool& pool, ListSink& sink)
    : fileName(fileName),
      decoder(decoder),
      pool(pool),
      sink(sink),
      shared(std::make_shared<Shared>(options, sink.recordFormat(), sink.chunkStage())),
      names(MakeNameConverter(options)),
      // One loop without hand-offs when there are no workers; else a chunk for each worker
      // and the reader, and one more being read: no more memory than that.
      limit(pool.threads() == 0 ? 0 : pool.threads() + 2) {
  if (options.lines == LineHolds::Field && options.field.table == FieldChoice::Table::Csv) {
    tableRows.emplace(options.field);
  }
}

ChunkPipeline::~ChunkPipeline() {
  shared->cancelled = true;
  // The chunks still in flight must leave alone what the stage fills for the sink.
  if (shared->stage) shared->stage->cancel(chunksWritten);
}

bool ChunkPipeline::sendWholeLines(std::string& text, std::size_t checked) {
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

void ChunkPipeline::sendFront(std::string& text, std::size_t end, bool goesOn) {
  if (end < text.size() - end) {
    std::string front(text, 0, end);
    text.erase(0, end);
    send(std::move(front), false, goesOn);
  } else {
    // The rest goes on in a buffer that held a chunk before, which the next reads fill without
    // growing it.
    std::string rest = spare(spareTexts);
    rest.assign(text, end);
    text.resize(end);
    send(std::move(text), false, goesOn);
    text = std::move(rest);
  }
}

void ChunkPipeline::sendLines(std::span<const std::string_view> lines) {
  if (stop || lines.empty()) return;
  callerLines = true;
  auto job = std::make_shared<Job>();
  job->lines = lines;
  post(std::move(job));
}

bool ChunkPipeline::sendLineEndingInCr(std::string& text) {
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

void ChunkPipeline::sendLineFeed() {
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

void ChunkPipeline::abandon() {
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

void ChunkPipeline::drain() {
  while (!inFlight.empty() && !stop) writeFront();
  // Chunks after a line that stopped the conversion are dropped, but a worker may still be
  // converting one: with the caller's lines, it must be done before they may go.
  if (callerLines) {
    abandon();
  } else {
    inFlight.clear();
  }
}

void ChunkPipeline::writeFinished() {
  while (!inFlight.empty() && !stop && isDone(*inFlight.front())) writeFront();
}

ListFileError ChunkPipeline::outOfMemory(std::size_t line, std::size_t bytes) const {
  return OutOfMemoryError(fileName, line, bytes);
}

void ChunkPipeline::send(std::string text, bool last, bool goesOn) {
  if (stop || text.empty()) return;
  const auto sent = std::make_shared<std::string>(std::move(text));
  const std::string_view all = *sent;
  // A record repeats the file's name and the field names beside each name: a chunk of short
  // names in a file with a long path takes many times its text. Such a chunk goes in pieces of
  // whole lines, so that what a chunk in flight takes stays bounded however the file is named.
  // (A master file's entry and a table's row may go on over lines: they are not cut.)
  const LineHolds lines = shared->options.lines;
  if (!shared->records || (lines != LineHolds::OneName && lines != LineHolds::Text)) {
    sendChunk(sent, all, last, goesOn);
    return;
  }
  // A piece's line breaks are counted as it is cut, in steps that could not take it much past
  // its size even were every byte a line break; the pieces are views of the one text.
  const std::size_t beside = shared->records->bytesBesideName();
  for (std::size_t begin = 0; begin < all.size() && !stop;) {
    std::size_t end = begin;
    std::size_t breaks = 0;
    for (std::size_t bytes = 0; end < all.size() && bytes < RECORD_BYTES_PER_CHUNK;) {
      const std::size_t room = (RECORD_BYTES_PER_CHUNK - bytes) / (4 + beside);
      std::size_t next = end + std::min(std::max(room, MIN_COUNT_STEP), all.size() - end);
      if (next < all.size() && all[next - 1] == '\r' && all[next] == '\n') ++next;  // one break
      const std::size_t found = CountLineBreaks(all.data() + end, next - end);
      breaks += found;
      bytes += (next - end) * 4 + found * beside;
      end = next;
    }
    // The piece ends with its last line.
    if (end < all.size() && all[end - 1] != '\n' && all[end - 1] != '\r') {
      end += FindLineBreak(all.data() + end, all.size() - end);
      if (end < all.size()) {
        end += all[end] == '\r' && end + 1 < all.size() && all[end + 1] == '\n' ? 2 : 1;
        ++breaks;
      }
    }
    const bool rest = end == all.size();
    sendChunk(sent, all.substr(begin, end - begin), rest && last, rest && goesOn, breaks);
    begin = end;
  }
}

void ChunkPipeline::sendChunk(std::shared_ptr<std::string> sent, std::string_view text, bool last,
                              bool goesOn, std::optional<std::size_t> breaks) {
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
    job->lineBreaks = breaks ? *breaks : CountLineBreaks(text.data(), text.size());
    linesSent += job->lineBreaks;
  }
  // The caller's lines and a line feed of their own are not a list's chunks: they have no stage.
  job->staged = shared->stage != nullptr;
  if (job->staged) job->sequence = chunksSent++;
  job->sent = std::move(sent);
  job->text = text;
  job->result.output = spare(spareOutputs);
  post(std::move(job));
}

void ChunkPipeline::nameTheField(std::string_view text) {
  ListOptions options = shared->options;
  options.field.number = FieldNamed(text, options.field, options.field.name);
  if (options.field.number == 0) {
    stop = true;
    throw ListFileError(fileName + ":1: no field is named \"" + options.field.name +
                        "\" in the first row");
  }
  shared = std::make_shared<Shared>(options, shared->records, shared->stage);
}

void ChunkPipeline::post(std::shared_ptr<Job> job) {
  const bool staged = job->staged;
  if (limit == 0) {
    convert(*job, *shared, *names);
    // With no workers, each chunk is through the stage before the next is sent.
    if (staged) {
      shared->stage->take(job->sequence, job->firstLine, job->result, job->failure != nullptr,
                          [] {});
    }
    write(*job);
    keepBuffers(*job);
    return;
  }
  const auto task = [job, shared = shared, staged] {
    const bool run = !shared->cancelled;
    if (run) {
      std::unique_ptr<NameConverter> names;
      try {
        names = MakeNameConverter(shared->options);
      } catch (...) {
        job->failure = std::current_exception();
      }
      if (names) convert(*job, *shared, *names);
    }
    if (!staged) {
      done(*job, *shared);
      return;
    }
    // The stage may get the chunk through after the pipeline has dropped it: the chunk keeps
    // itself until then. A callback of one pointer takes no memory of its own.
    job->self = job;
    job->selfShared = shared;
    Job* const staging = job.get();
    shared->stage->take(job->sequence, job->firstLine, job->result, !run || job->failure != nullptr,
                        [staging] {
                          const std::shared_ptr<Job> self = std::move(staging->self);
                          const std::shared_ptr<Shared> itsShared = std::move(staging->selfShared);
                          done(*self, *itsShared);
                        });
  };
  try {
    pool.post(task);
  } catch (...) {
    // The stage waits for every chunk in its turn: one that never reaches it has none.
    if (staged) --chunksSent;
    throw;
  }
  enqueue(std::move(job));
}

void ChunkPipeline::done(Job& job, Shared& shared) {
  {
    std::lock_guard<std::mutex> lock(shared.mutex);
    job.done = true;
  }
  shared.finished.notify_all();
}

void ChunkPipeline::enqueue(std::shared_ptr<Job> job) {
  inFlight.push_back(std::move(job));
  while (inFlight.size() > limit && !stop) writeFront();
}

void ChunkPipeline::writeFront() {
  const std::shared_ptr<Job> job = std::move(inFlight.front());
  inFlight.pop_front();
  // Rather than wait, the reader converts a queued chunk itself: it is one more CPU. Not a chunk
  // for a stage, whose thread may go on to weigh the chunks of others for a while.
  for (;;) {
    if (isDone(*job)) break;
    if (!shared->stage && pool.runOne()) continue;
    std::unique_lock<std::mutex> lock(shared->mutex);
    shared->finished.wait(lock, [&job] { return job->done; });
    break;
  }
  write(*job);
  keepBuffers(*job);
}

bool ChunkPipeline::isDone(const Job& job) const {
  std::lock_guard<std::mutex> lock(shared->mutex);
  return job.done;
}

void ChunkPipeline::write(Job& job) {
  if (job.failure) {
    stop = true;
    try {
      std::rethrow_exception(job.failure);
    } catch (const std::bad_alloc&) {
      throw outOfMemory(written.lines + 1, 0);  // before the chunk's first line was converted
    }
  }
  ConvertedChunk& chunk = job.result;
  try {
    writeOutput(chunk);
    if (job.staged) chunksWritten = job.sequence + 1;
  } catch (const std::bad_alloc&) {
    // The sink ran short (unique's set of names): nothing after this may be written, nor the
    // chunks in flight be given to it again on the way out, to fail once more without a place.
    stop = true;
    throw outOfMemory(written.lines + 1, 0);
  }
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

std::string ChunkPipeline::spare(std::vector<std::string>& buffers) {
  if (buffers.empty()) return {};
  std::string buffer = std::move(buffers.back());
  buffers.pop_back();
  return buffer;
}

void ChunkPipeline::keepBuffers(Job& job) {
  // No more of them than the chunks in flight and the one being read can use, and none that a
  // long line made large.
  const auto keep = [this](std::vector<std::string>& buffers, std::string& buffer) {
    if (buffer.capacity() == 0 || buffer.capacity() > LARGEST_SPARE || buffers.size() > limit) {
      return;
    }
    buffer.clear();
    buffers.push_back(std::move(buffer));
  };
  // The text goes back with the last of its pieces, which is written after the others.
  if (job.sent && job.text.data() + job.text.size() == job.sent->data() + job.sent->size()) {
    keep(spareTexts, *job.sent);
  }
  keep(spareOutputs, job.result.output);
}

void ChunkPipeline::writeOutput(ConvertedChunk& chunk) {
  const std::string_view output = chunk.output;
  const bool inPlace = sink.messagesInPlace();
  std::size_t at = 0;  // the output written
  for (ChunkEvent& event : chunk.events) {
    if (inPlace && event.outputAt > at) {
      sink.sayMessages();
      sink.write(output.substr(at, event.outputAt - at));
      at = event.outputAt;
    }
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
  sink.sayMessages();
  if (at < output.size()) sink.write(output.substr(at));
}

}  // namespace idn
