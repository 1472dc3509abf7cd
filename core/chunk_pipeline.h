#pragma once
// Inside core/ only: the worker pool and the ordered writer between a list's reader and its sink.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/list_pipeline.h"
#include "core/table_rows.h"
#include "core/zone_scanner.h"
#include "files/list_file_decoder.h"

namespace idn {

struct ConvertedChunk;

// Takes a list's text, or the caller's lines, in chunks of whole lines (or entries, rows, pieces
// of a long line of text), has them converted on the pool and the calling thread, and hands the
// sink what became of them in their order. Its chunks in flight are bounded by the workers.
class ChunkPipeline {
 public:
  // About the most a chunk's records may take: chunks of records are cut to stay near it. On
  // many CPUs, smaller chunks keep the writer waiting less on the first one in flight, and the
  // last ones end sooner; a megabyte took records of a million names a tenth longer on 15.
  static constexpr std::size_t RECORD_BYTES_PER_CHUNK = std::size_t{1} << 19;

  ChunkPipeline(const std::string& fileName, const ListFileDecoder& decoder,
                const ListOptions& options, WorkerPool& pool, ListSink& sink);
  ~ChunkPipeline();

  bool stopped() const { return stop; }
  const ListCounts& counts() const { return written; }

  // Sends the whole lines of `text` and keeps its unfinished last line there; false if there
  // were none. The first `checked` bytes of `text` are known to hold no line break.
  bool sendWholeLines(std::string& text, std::size_t checked);

  // Sends text[0, cut) of a line of text that goes on after it, cut between names.
  void sendPiece(std::string& text, std::size_t cut) { sendFront(text, cut, true); }

  // Sends the first `end` bytes of `text` and keeps the rest there. Copies the smaller part:
  // neither a line of 100 MB nor a chunk of whole lines is copied.
  void sendFront(std::string& text, std::size_t end, bool goesOn);

  // Sends the rest of the text once the file has ended.
  void sendLast(std::string text) { send(std::move(text), true); }

  // Sends lines the caller holds, which must stay there until the pipeline is drained.
  void sendLines(std::span<const std::string_view> lines);

  // Sends an unfinished last line that ends in CR, as input has paused: whoever wrote it waits
  // for its answer, not for the byte after it. Returns true if it did; an LF that follows then
  // goes to sendLineFeed.
  bool sendLineEndingInCr(std::string& text);

  // The LF of a CR LF whose CR ended a line sent at a pause: no line of its own, but text keeps
  // its line break whole.
  void sendLineFeed();

  // Waits until no worker converts a chunk any more, writing none: the caller's lines may go
  // once a conversion that stopped by an exception returns.
  void abandon();

  // Writes every chunk sent so far, in order.
  void drain();

  // Writes the chunks at the front that are converted already, without waiting for any.
  void writeFinished();

  // Memory ran out while line `line` of `bytes` bytes was read or converted.
  ListFileError outOfMemory(std::size_t line, std::size_t bytes) const;

 private:
  struct Job;
  struct Shared;

  static void convert(Job& job, const Shared& shared, NameConverter& names);
  static void done(Job& job, Shared& shared);
  void send(std::string text, bool last = false, bool goesOn = false);
  // Sends `text`, a part of the text `sent`, as one chunk, which holds `breaks` line breaks if
  // they are known.
  void sendChunk(std::shared_ptr<std::string> sent, std::string_view text, bool last, bool goesOn,
                 std::optional<std::size_t> breaks = std::nullopt);

  // Finds the field a table's first row names, before any chunk is converted. Throws
  // ListFileError if there is none.
  void nameTheField(std::string_view text);

  void post(std::shared_ptr<Job> job);

  void enqueue(std::shared_ptr<Job> job);

  void writeFront();

  bool isDone(const Job& job) const;

  void write(Job& job);

  void writeOutput(ConvertedChunk& chunk);

  // Chunks' text and output are written to memory that earlier chunks held, rather than to fresh
  // pages the system must find and clear each time: records take many times their text.
  static constexpr std::size_t LARGEST_SPARE = std::size_t{4} << 20;
  static std::string spare(std::vector<std::string>& buffers);
  void keepBuffers(Job& job);

  const std::string& fileName;
  const ListFileDecoder& decoder;
  WorkerPool& pool;
  ListSink& sink;
  std::shared_ptr<Shared> shared;
  std::unique_ptr<NameConverter> names;  // for the chunks the reader converts itself
  std::size_t limit;
  std::deque<std::shared_ptr<Job>> inFlight;
  std::vector<std::string> spareTexts, spareOutputs;
  ZoneEntryEnds zoneEntries;
  std::optional<TableRowEnds> tableRows;  // for a CSV table
  ListCounts written;                     // of the chunks handed to the sink
  std::uint64_t textSent = 0;
  std::size_t linesSent = 0;      // for records, whose workers number lines as they write them
  std::size_t chunksSent = 0;     // of those that go through the sink's stage
  std::size_t chunksWritten = 0;  // of those, the first ones, that the sink got
  std::size_t column = 1;         // where the text sent next starts in its line
  bool stop = false;
  bool callerLines = false;  // chunks point into lines the caller holds
};

}  // namespace idn
