#pragma once
#include <QEventLoop>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <future>

namespace idn {

// How far a piece of background work has come, from 0 to 1.
using Progress = std::atomic<double>;

// Runs `work(progress)` on a thread of its own and returns what it returns, or rethrows what it
// threw. Meanwhile the window goes on painting and `show(fraction)` reports progress; user input
// waits until the work is done, so nothing can change the panes under it. `work` must not touch
// a widget.
template <typename Work, typename Show>
auto InBackground(Work work, Show show) {
  using namespace std::chrono_literals;
  Progress progress{0};
  auto result = std::async(std::launch::async, [&] { return work(progress); });
  // Short work ends before anyone could see a progress line.
  if (result.wait_for(50ms) != std::future_status::ready) {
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
