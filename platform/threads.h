#pragma once
#include <cstddef>
#include <memory>

namespace idn {

// How many processors this process may run on (its affinity, which `taskset` and containers
// narrow), not the machine's count; at least 1.
unsigned ProcessorCount();

// A thread whose stack holds `stackBytes`, which std::thread gives no say in: a thread per CPU
// with the default 8 MB each would not fit a small address-space limit. Joined when it goes.
class SystemThread {
 public:
  // Runs `work(context)`; started() is false if the system gave no thread.
  SystemThread(void (*work)(void*), void* context, std::size_t stackBytes);
  ~SystemThread();
  SystemThread(SystemThread&&) noexcept;
  SystemThread& operator=(SystemThread&&) = delete;

  bool started() const { return native != nullptr; }

 private:
  struct Native;
  std::unique_ptr<Native> native;
};

// Whether `bytes` more of memory could be had now: under an address-space limit (ulimit -v) or a
// job's commit limit, the answer an allocation of that size would get. Nothing is kept.
bool MemoryAvailable(std::size_t bytes);

// Lets threads that allocate share the C library's allocator: glibc would give each its own
// arena of 64 MB of address space, and a pool per CPU would not fit a limit of a few hundred MB.
// One arena also holds the least memory, as a window that keeps its lists wants. UnderALimit
// leaves each thread its own where address space is not limited: a check allocates for every
// name, and its workers on 16 CPUs waited on the one arena's lock longer than they worked.
enum class ArenaSharing { Always, UnderALimit };
void ShareOneAllocatorArena(ArenaSharing when);

// Gives the system back the free memory between what is still held, where the C library keeps it
// (glibc returns only the free memory at the end of its heap on its own): after a command freed a
// list of a million lines, holes between the lines kept are most of what the process holds.
void ReturnFreeMemory();

// Has the C library map each block of 1 MB or more on its own and unmap it once freed. glibc
// would, after the first such block was freed, put the next ones on its heap, where the holes a
// converted million lines leave between the lines kept stay resident.
void MapLargeBlocksApart();

}  // namespace idn
