/*
 * Converts a batch of names in parallel by cutting it into fixed-size chunks, each a pool job that
 * writes only its own Chunk and its own fault slot. The calling thread runs queued jobs too, then
 * waits on a latch, since jobs taken by other threads may still be running. After that a fault is
 * rethrown, or the chunks' unusual outcomes are joined in index order; the converted text stays in
 * its chunks, where text() finds it by division.
 */
#include "python/name_batch.h"

#include <exception>
#include <latch>
#include <memory>

namespace idn::python {

namespace {

// Enough names that posting a chunk costs little beside converting it, few enough that every
// thread gets several and none waits long for the last.
constexpr std::size_t CHUNK_NAMES = 8192;

}  // namespace

std::string_view ConvertedBatch::text(std::size_t i) const {
  // Name 8200, for example, is entry 8 of chunk 1.
  const Chunk& chunk = chunks[i / CHUNK_NAMES];
  const std::size_t j = i % CHUNK_NAMES;
  const std::size_t begin = j == 0 ? 0 : chunk.ends[j - 1];
  return std::string_view(chunk.out).substr(begin, chunk.ends[j] - begin);
}

ConvertedBatch ConvertBatch(const NameBatch& names, const ListOptions& options, WorkerPool& pool) {
  ConvertedBatch batch;
  const std::size_t count = (names.size() + CHUNK_NAMES - 1) / CHUNK_NAMES;
  batch.chunks.resize(count);
  std::vector<std::exception_ptr> faults(count);
  std::latch done(static_cast<std::ptrdiff_t>(count));
  for (std::size_t c = 0; c < count; ++c) {
    pool.post([&, c] {
      try {
        ConvertedBatch::Chunk& chunk = batch.chunks[c];
        const std::unique_ptr<NameConverter> converter = MakeNameConverter(options);
        const std::size_t first = c * CHUNK_NAMES;
        const std::size_t last = std::min(names.size(), first + CHUNK_NAMES);
        chunk.ends.reserve(last - first);
        for (std::size_t i = first; i < last; ++i) {
          const std::string_view name = names.name(i);
          if (!name.empty()) {
            const std::size_t before = chunk.out.size();
            NameOutcome outcome = converter->convert(name, chunk.out);
            if (outcome.status != NameOutcome::Status::Converted) {
              // Drops whatever a failed or flagged name wrote, so its end equals the one before it
              // and text() gives an empty view.
              chunk.out.resize(before);
              chunk.unusual.emplace_back(i, std::move(outcome));
            }
          }
          chunk.ends.push_back(chunk.out.size());
        }
      } catch (...) {
        faults[c] = std::current_exception();
      }
      done.count_down();
    });
  }
  while (pool.runOne()) {
  }
  done.wait();
  for (const std::exception_ptr& fault : faults) {
    if (fault) std::rethrow_exception(fault);
  }
  for (ConvertedBatch::Chunk& chunk : batch.chunks) {
    for (auto& each : chunk.unusual) batch.unusual.push_back(std::move(each));
    chunk.unusual.clear();
  }
  return batch;
}

}  // namespace idn::python
