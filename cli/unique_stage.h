#pragma once
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "cli/name_set.h"
#include "core/list_pipeline.h"

namespace idn::cli {

// What unique's workers write of each name that converts, to weigh it in input order: its key,
// the size of the name in four bytes, the number of its line in decimal after a byte that says
// how many digits it has, then the name as written and "\n".
void AppendKeyedName(const NameKey& key, std::string_view line, std::string_view input,
                     std::string& out);
// About how many bytes that takes beside the name.
constexpr std::size_t KEYED_NAME_EXTRA_BYTES = sizeof(NameKey) + 12;

// The names unique has seen whose keys fall to one part, and what it counted of them.
struct NamePart {
  NameSet names;
  NameSet variants;  // the names dropped that were written otherwise than the one kept
  std::size_t dropped = 0, otherwiseWritten = 0;
};

// The names of every file of a run, in parts by their keys. Each part takes the names of the
// chunks in their order, so the first occurrence of a name is the one kept, while other parts
// take other chunks on other threads: one thread filling one set set the pace on many CPUs.
struct NameParts {
  // One part for a run with no workers; else about one for each CPU.
  explicit NameParts(std::size_t count) : parts(count) {}
  std::vector<NamePart> parts;
  // A part holds names of chunks that were never written (memory ran out for them, or the list
  // stopped before the sink got chunks that were weighed): the run cannot go on. Set under a
  // stage's lock, read once its list is over.
  bool holdsUnwritten = false;
};

// Unique's weighing of the keyed names of one list's chunks, which leaves in each chunk's output
// only the names kept, as they were written. A thread that brings a chunk weighs it against each
// part that is free and whose turn it is, and goes on there with the chunks that have come in
// after it; the other parts are left to the threads weighing there. No thread waits for a turn.
class UniqueStage final : public ChunkStage {
 public:
  explicit UniqueStage(NameParts& names);
  void take(std::size_t sequence, std::size_t firstLine, ConvertedChunk& chunk, bool failed,
            std::function<void()> through) noexcept override;
  void cancel(std::size_t written) override;

 private:
  // A name of a chunk that falls to a part: copied out of the chunk by the thread that wrote
  // it, so that the thread weighing it at the part reads it in order.
  struct KeyedAt {
    NameKey key;
    std::uint32_t number;  // among the chunk's names, from 0
    std::uint32_t offset;  // of its keyed name in the chunk's output
  };
  struct Buffers {
    std::vector<std::vector<KeyedAt>> parts;
    std::vector<unsigned char> kept;  // for each of the chunk's names, once weighed
  };
  // A chunk taken and not yet through.
  struct Taken {
    ConvertedChunk* chunk;
    std::size_t firstLine;
    bool failed;
    bool ends;  // no chunk after it is written
    Buffers names;
    std::atomic<std::size_t> end;  // the names numbered from here on are not weighed
    std::size_t partsLeft;
    std::function<void()> through;
  };
  struct Part {
    std::size_t next = 0;                                            // the chunk it takes next
    std::size_t noneFrom = std::numeric_limits<std::size_t>::max();  // no names from this chunk on
    bool busy = false;
  };

  // Weighs the chunks that have come in at `part` while it is their turn there, and gets those
  // it weighs last through; the lock is held on entry and exit.
  void drive(std::size_t part, std::unique_lock<std::mutex>& lock);
  // Says of each of `names`, of the chunk `taken`, whether it is kept, against `part`.
  static void weigh(NamePart& part, const std::vector<KeyedAt>& names, Taken& taken);
  // Leaves in the chunk's output only the names kept, and ends it where memory ran out.
  static void writeKept(Taken& taken);
  // Every chunk taken goes through unweighed, once no part is being weighed.
  void abandon(std::unique_lock<std::mutex>& lock);
  static void endBeforeFirstLine(ConvertedChunk& chunk);

  NameParts& names;
  std::mutex mutex;
  std::condition_variable idle;  // no part is busy
  std::vector<Part> parts;
  std::map<std::size_t, Taken> taken;
  std::vector<Buffers> spareBuffers;
  std::size_t busy = 0;
  bool cancelled = false;
};

}  // namespace idn::cli
