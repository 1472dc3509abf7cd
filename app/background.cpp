#include "app/background.h"

#include "core/worker_pool.h"

namespace idn {

void RunInBackground(std::function<void()> job) {
  // One thread for every job, with one allocator arena: a fresh thread a job could give each
  // list's lines an arena of its own, and a window that encoded a long list a few times then
  // held many times its size.
  static WorkerPool thread(1);
  thread.post(std::move(job));
  if (thread.threads() == 0) thread.runOne();  // the system granted none: run it here
}

}  // namespace idn
