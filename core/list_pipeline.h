#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "core/line_outcome.h"
#include "core/list_options.h"
#include "core/name_records.h"
#include "core/worker_pool.h"
#include "platform/input_file.h"

namespace idn {

struct ConvertedChunk;

// Work a sink has the workers do on each chunk once it is converted, in the order of the chunks
// wherever that order matters to it: unique's weighing of each name against those before it,
// which one thread could not keep up with on many CPUs.
class ChunkStage {
 public:
  virtual ~ChunkStage() = default;
  // Takes each chunk of a list once it is converted, with `sequence` counting the chunks from 0
  // and `firstLine` the number of the chunk's first line; `failed` if its conversion threw or
  // was never run, when its output is nothing and no chunk after it is written. Calls `through`
  // once the chunk is through, on whichever thread gets it there: a chunk may wait for those
  // before it, and the thread that converted it goes on meanwhile. It may rewrite the chunk's
  // output and its events' places in it, and end the chunk where it could go no further.
  virtual void take(std::size_t sequence, std::size_t firstLine, ConvertedChunk& chunk, bool failed,
                    std::function<void()> through) noexcept = 0;
  // Once it returns, every chunk taken is through and no part of one is being worked on: the
  // list is over. The sink got the chunks before `written`, and none after them.
  virtual void cancel(std::size_t written) = 0;
};

// Where what became of a list's lines goes, in their order: the converted ones as runs of bytes,
// so that a million names cost a handful of calls, and each other one where it stands among them.
// A new output (text, records, a window's panes) is a new sink on the one pipeline.
class ListSink {
 public:
  virtual ~ListSink() = default;
  // Converted names in UTF-8, each ending in "\n"; in text, the lines with their breaks.
  virtual void write(std::string_view bytes) = 0;
  // A failing line, after the names of the lines before it and before those after it.
  virtual void failed(const LineError& error) = 0;
  // A name that could pass for another, in the same place.
  virtual void flagged(const FlaggedName& name) = 0;
  // Something left as it was, which fails nothing, in the same place.
  virtual void warned(const LineWarning& warning) = 0;
  // Before each write and after each chunk: a sink that gathers the messages of a run of lines,
  // to say them in one write, says them now, in their place.
  virtual void sayMessages() {}
  // False for a sink whose messages go where nothing shows their order among the converted lines
  // (a file of their own): it gets each chunk's lines in one write, after the chunk's messages.
  // Many failing or flagged names then cost a few writes rather than one each.
  virtual bool messagesInPlace() const { return true; }
  // How to write a record for each name, for a sink that wants records in place of converted
  // names (or lines of text) from a file; the workers share it, and it may outlive the sink.
  virtual std::shared_ptr<const RecordFormat> recordFormat() const { return nullptr; }
  // What the workers do to each chunk of a list from a file before the sink gets it; a new one
  // for each list, as its chunks are counted from 0.
  virtual std::shared_ptr<ChunkStage> chunkStage() { return nullptr; }
};

// A sink whose converted lines (or records) go to standard output as they stand, straight from
// the core: the front end says only what becomes of the other lines.
class StandardOutputSink : public ListSink {
 public:
  // Throws OutputError.
  void write(std::string_view bytes) final;
};

// The most one line may take: a name of 100 MB converts, an endless line (/dev/zero) stops here
// rather than where memory runs out. Text mode cuts a longer line between names.
inline constexpr std::size_t MAX_LINE_BYTES = std::size_t{256} << 20;

// Reads the list from `input` to its end, in the encoding its byte-order mark or the system names,
// converts it in whole-line chunks on `pool` and the calling thread, and hands `sink` the names
// and failing lines in order. Whatever has been read in whole lines is converted and handed on
// as soon as no more input is waiting, so a pipe fed slowly gets its answers at once.
//
// Returns what it counted; lines stand for those handed on. Throws ListFileError when the file
// cannot be read, holds invalid bytes (the whole lines before them are converted first) or holds
// a line too long for the memory there is, or longer than `maxLineBytes` (a master file's entry
// too, which then has a parenthesis left open); what the sink throws passes through.
ListCounts ConvertStream(InputFile& input, const ListOptions& options, WorkerPool& pool,
                         ListSink& sink, std::size_t maxLineBytes = MAX_LINE_BYTES);

// The same for lines the caller holds, each in UTF-8 and without its break, as a window's list
// holds them: in chunks of whole lines on `pool` and the calling thread, each line converted
// where it stands and never joined to the others. `sink` gets what it gets from a file; a line
// with bytes that are not UTF-8 fails as a line does ("not UTF-8"). Throws ListFileError
// "LISTNAME:LINE: out of memory" when memory runs out.
ListCounts ConvertLineList(std::span<const std::string_view> lines, const ListOptions& options,
                           WorkerPool& pool, ListSink& sink, const std::string& listName);

}  // namespace idn
