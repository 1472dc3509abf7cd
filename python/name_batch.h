#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/list_options.h"
#include "core/name_converter.h"
#include "core/worker_pool.h"

namespace idn::python {

// Names in one UTF-8 buffer, one after another: name i is bytes[ends[i - 1], ends[i]).
struct NameBatch {
  std::string bytes;
  std::vector<std::size_t> ends;

  std::size_t size() const { return ends.size(); }
  std::string_view name(std::size_t i) const {
    const std::size_t begin = i == 0 ? 0 : ends[i - 1];
    return std::string_view(bytes).substr(begin, ends[i] - begin);
  }
};

// What became of each name of a batch: its converted form, or for the few that failed or were
// flagged, their outcome. An empty name gives an empty one, unasked.
class ConvertedBatch {
 public:
  // The converted form of name i; empty for one that failed or was flagged.
  std::string_view text(std::size_t i) const;
  // The names that failed or were flagged, by index, in order.
  const std::vector<std::pair<std::size_t, NameOutcome>>& others() const { return unusual; }

 private:
  friend ConvertedBatch ConvertBatch(const NameBatch&, const ListOptions&, WorkerPool&);
  struct Chunk {
    std::string out;
    std::vector<std::size_t> ends;  // as NameBatch's, in `out`
    std::vector<std::pair<std::size_t, NameOutcome>> unusual;
  };
  std::vector<Chunk> chunks;
  std::vector<std::pair<std::size_t, NameOutcome>> unusual;
};

// Converts every name of `names` as `options` ask, in chunks on `pool` and the calling thread,
// each chunk with a converter of its own. Returns when all are done; what a converter throws
// (out of memory) passes through.
ConvertedBatch ConvertBatch(const NameBatch& names, const ListOptions& options, WorkerPool& pool);

}  // namespace idn::python
