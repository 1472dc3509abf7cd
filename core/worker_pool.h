#pragma once
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

#include "platform/threads.h"

namespace idn {

// A fixed set of threads that run posted tasks in the order they were posted, for the whole life
// of the pool. The threads get small stacks, so a pool fits a small address space.
class WorkerPool {
 public:
  // Starts up to `threads` workers; as many as the system grants and memory leaves room for,
  // which may be none. `arenas` says when they share one arena of the C library's allocator.
  explicit WorkerPool(std::size_t threads, ArenaSharing arenas = ArenaSharing::Always);
  // Runs what is still posted, then joins the workers.
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  std::size_t threads() const { return workers.size(); }

  // Queues `task` for a worker. With no workers the caller must run it (runOne).
  void post(std::function<void()> task);
  // Runs the oldest queued task on the calling thread; false if none was queued.
  bool runOne();

 private:
  static void work(void* pool);

  std::mutex mutex;
  std::condition_variable posted;
  std::deque<std::function<void()>> tasks;
  bool closing = false;
  std::vector<SystemThread> workers;
};

}  // namespace idn
