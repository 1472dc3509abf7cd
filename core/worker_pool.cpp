#include "core/worker_pool.h"

namespace idn {

namespace {

// The list core needs little stack: the codec's largest buffers on it are a few kilobytes.
// The default of 8 MB each would take a thread per CPU past a small address-space limit.
constexpr std::size_t STACK_SIZE = std::size_t{1} << 20;
// What a thread's chunks take while it converts: the text read, its output and what the
// converter holds, two or three megabytes a chunk in flight.
constexpr std::size_t WORKING_BYTES = std::size_t{4} << 20;

}  // namespace

WorkerPool::WorkerPool(std::size_t threads, ArenaSharing arenas) {
  if (threads > 0) ShareOneAllocatorArena(arenas);
  workers.reserve(threads);
  for (std::size_t j = 0; j < threads; ++j) {
    // A worker whose stack would leave too little for its chunks, those of the workers before
    // it and the calling thread's would fail them all: fewer workers convert, or the caller alone.
    if (!MemoryAvailable(STACK_SIZE + (j + 2) * WORKING_BYTES)) break;
    SystemThread thread(&WorkerPool::work, this, STACK_SIZE);
    if (!thread.started()) break;
    workers.push_back(std::move(thread));
  }
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard<std::mutex> lock(mutex);
    closing = true;
  }
  posted.notify_all();
  workers.clear();  // joins them
  while (runOne()) {
  }
}

void WorkerPool::post(std::function<void()> task) {
  {
    std::lock_guard<std::mutex> lock(mutex);
    tasks.push_back(std::move(task));
  }
  posted.notify_one();
}

bool WorkerPool::runOne() {
  std::function<void()> task;
  {
    std::lock_guard<std::mutex> lock(mutex);
    if (tasks.empty()) return false;
    task = std::move(tasks.front());
    tasks.pop_front();
  }
  task();
  return true;
}

void WorkerPool::work(void* self) {
  auto& pool = *static_cast<WorkerPool*>(self);
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock<std::mutex> lock(pool.mutex);
      pool.posted.wait(lock, [&pool] { return pool.closing || !pool.tasks.empty(); });
      if (pool.tasks.empty()) return;
      task = std::move(pool.tasks.front());
      pool.tasks.pop_front();
    }
    task();
  }
}

}  // namespace idn
