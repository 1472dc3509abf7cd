#pragma once
// Inside core/ only: what the two halves of ChunkPipeline share, the one that cuts a list's text
// into chunks (chunk_pipeline.cpp) and the one that has them converted and written in their
// order (chunk_workers.cpp).
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>

#include "core/chunk_conversion.h"
#include "core/chunk_pipeline.h"

namespace idn {

// A chunk from its sending to its writing, and what became of it.
struct ChunkPipeline::Job {
  // The text sent, which the pieces it was cut into share; the chunk's own part of it.
  std::shared_ptr<std::string> sent;
  std::string_view text;
  std::span<const std::string_view> lines;  // or the caller's lines
  std::uint64_t textOffset = 0;             // where in the decoded text of the file it starts
  std::size_t firstLine = 1;   // the number of its first line, counted only for records
  std::size_t lineBreaks = 0;  // and how many line breaks it holds
  std::size_t sequence = 0;    // the chunk's place among the list's chunks, for a ChunkStage
  bool staged = false;         // it goes through that stage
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

}  // namespace idn
