#include "core/list_pipeline.h"

#include <new>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/chunk_pipeline.h"
#include "core/field_conversion.h"
#include "core/names_in_text.h"
#include "core/zone_conversion.h"
#include "files/list_file_decoder.h"
#include "files/system_encoding.h"
#include "platform/output.h"
#include "text/byte_scan.h"

namespace idn {

namespace {

constexpr std::size_t READ_SIZE = std::size_t{1} << 18;
// How long input may pause before what has been read is converted and written out.
constexpr int IDLE_MILLISECONDS = 10;

}  // namespace

void StandardOutputSink::write(std::string_view bytes) { WriteStandardOutput(bytes); }

ListCounts ConvertStream(InputFile& input, const ListOptions& options, WorkerPool& pool,
                         ListSink& sink, std::size_t maxLineBytes) {
  const std::string& fileName = input.name();
  ListFileDecoder decoder(fileName, input.givesUtf8() ? "UTF-8" : SystemEncoding());
  ChunkPipeline pipeline(fileName, decoder, options, pool, sink);
  std::vector<char> buffer;
  std::string text;
  std::size_t checked = 0;  // bytes at the start of `text` known to hold no line break
  bool afterCr = false;     // the line sent last ended in CR: an LF opening `text` is its own
  std::size_t uncut = 0;    // bytes at the start of `text` known to hold no place to cut it
  try {
    buffer.resize(READ_SIZE);
    while (!pipeline.stopped()) {
      std::size_t got;
      try {
        got = input.read(buffer.data(), buffer.size());
      } catch (const ListFileError&) {
        // The whole lines read before the error are converted and stay written; and the chunks
        // in flight are not dropped, which a stage may have done its work for.
        pipeline.sendWholeLines(text, checked);
        pipeline.drain();
        throw;
      }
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
      if (lineEnd > maxLineBytes) {
        // A master file's entry goes on over lines where a parenthesis is left open: that, not
        // a long line, is what to name. The entries before it are converted first.
        // So does a CSV row where a quote is left open.
        const bool unendedEntry = options.lines == LineHolds::Zone &&
                                  FindLineBreak(text.data(), text.size()) < text.size();
        const bool table = options.lines == LineHolds::Field;
        if (unendedEntry || table) pipeline.sendWholeLines(text, checked);
        pipeline.drain();
        if (pipeline.stopped()) return pipeline.counts();
        const std::size_t line = pipeline.counts().lines + 1;
        if (unendedEntry) throw UnendedEntryError(fileName, line, text, maxLineBytes);
        if (table) {
          std::optional<ListFileError> open =
              UnendedRowError(fileName, line, text, options.field, maxLineBytes);
          if (open) throw *open;
        }
        throw pipeline.outOfMemory(line, lineEnd);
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
  ChunkPipeline pipeline(listName, decoder, options, pool, sink);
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
