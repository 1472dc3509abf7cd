#include "batch/worker_pool.h"

#include <sched.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace idn {

namespace {

// The list core needs little stack: the codec's largest buffers on it are a few kilobytes.
// The default of 8 MB each would take a thread per CPU past a small address-space limit.
constexpr std::size_t STACK_SIZE = std::size_t{1} << 20;

}  // namespace

std::size_t UsableCpus() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  const int count = CPU_COUNT(&set);
  return count > 0 ? static_cast<std::size_t>(count) : 1;
}

WorkerPool::WorkerPool(std::size_t threads) {
#ifdef __GLIBC__
  // The C library would give each worker an allocator arena of its own, 64 MB of address space
  // apiece: a pool per CPU would not fit a limit of a few hundred MB. The workers allocate a
  // few buffers per chunk, so sharing one costs them nothing measurable.
  if (threads > 0) ::mallopt(M_ARENA_MAX, 1);
#endif
  pthread_attr_t attributes;
  if (::pthread_attr_init(&attributes) != 0) return;
  ::pthread_attr_setstacksize(&attributes, STACK_SIZE);
  workers.reserve(threads);
  for (std::size_t j = 0; j < threads; ++j) {
    pthread_t thread;
    if (::pthread_create(&thread, &attributes, &WorkerPool::work, this) != 0) break;
    workers.push_back(thread);
  }
  ::pthread_attr_destroy(&attributes);
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard<std::mutex> lock(mutex);
    closing = true;
  }
  posted.notify_all();
  for (pthread_t thread : workers) ::pthread_join(thread, nullptr);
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

void* WorkerPool::work(void* self) {
  auto& pool = *static_cast<WorkerPool*>(self);
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock<std::mutex> lock(pool.mutex);
      pool.posted.wait(lock, [&pool] { return pool.closing || !pool.tasks.empty(); });
      if (pool.tasks.empty()) return nullptr;
      task = std::move(pool.tasks.front());
      pool.tasks.pop_front();
    }
    task();
  }
}

}  // namespace idn
