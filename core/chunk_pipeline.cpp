#include "core/chunk_pipeline.h"

#include <algorithm>

#include "core/chunk_job.h"
#include "text/byte_scan.h"
#include "text/utf8.h"

namespace idn {

namespace {

// The fewest bytes whose line breaks are counted at once while a chunk of records is cut.
constexpr std::size_t MIN_COUNT_STEP = 64;

}  // namespace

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

}  // namespace idn
