#pragma once
#include <QEventLoop>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>

namespace idn {

// How far a piece of background work has come, from 0 to 1.
using Progress = std::atomic<double>;

// How long work runs before the window shows how far it has come: a progress line that shorter
// work put up would be gone before anyone could read it.
inline constexpr std::chrono::milliseconds PROGRESS_DELAY{50};

// Runs `job` on the window's one background thread, which lives as long as the program, after
// the jobs queued before it.
void RunInBackground(std::function<void()> job);

// Runs `work(progress)` on the background thread and returns what it returns, or rethrows what
// it threw. Meanwhile the window goes on painting and `show(fraction)` reports progress; user
// input waits until the work is done, so nothing can change the panes under it. `work` must not
// touch a widget.
template <typename Work, typename Show>
auto InBackground(Work work, Show show) {
  using namespace std::chrono_literals;
  Progress progress{0};
  using Result = decltype(work(progress));
  // Shared, so the thread lets go of the task only once it has finished with it.
  auto task = std::make_shared<std::packaged_task<Result()>>([&] { return work(progress); });
  std::future<Result> result = task->get_future();
  RunInBackground([task] { (*task)(); });
  if (result.wait_for(PROGRESS_DELAY) != std::future_status::ready) {
    QEventLoop loop;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
      if (result.wait_for(0ms) == std::future_status::ready) return loop.quit();
      show(progress.load());
    });
    show(progress.load());
    timer.start(100);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
  }
  return result.get();
}

}  // namespace idn
