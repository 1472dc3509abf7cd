#pragma once
#include <QEventLoop>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <optional>

class QWidget;

namespace idn {

// How far a piece of background work has come, from 0 to 1, and whether the user asked it to
// stop; work that can stop looks at stopRequested() between its pieces.
class Progress {
 public:
  Progress& operator=(double fraction) {
    done = fraction;
    return *this;
  }
  double fraction() const { return done; }
  bool stopRequested() const { return stop; }
  void requestStop() { stop = true; }

 private:
  std::atomic<double> done{0};
  std::atomic<bool> stop{false};
};

// How long work runs before the window shows how far it has come: a progress line that shorter
// work put up would be gone before anyone could read it.
inline constexpr std::chrono::milliseconds PROGRESS_DELAY{50};

// Runs `job` on the window's one background thread, which lives as long as the program, after
// the jobs queued before it.
void RunInBackground(std::function<void()> job);

// While it lives, the user's input is refused, not queued to be replayed once the work is done.
// With a `stop` control, Escape and a click on it ask `progress` to stop.
class RefusedInput {
 public:
  RefusedInput(Progress& progress, QWidget* stop);
  ~RefusedInput();
  RefusedInput(const RefusedInput&) = delete;
  RefusedInput& operator=(const RefusedInput&) = delete;

 private:
  std::unique_ptr<QObject> filter;
};

// Runs `work(progress)` on the background thread and waits for what it returns, or rethrows
// what it threw. Meanwhile the window goes on painting, `show(fraction)` reports progress, and
// input is refused; with a `stop` control the user may stop the work. `work` must not touch a
// widget.
template <typename Work, typename Show>
auto WaitInBackground(Progress& progress, QWidget* stop, Work work, Show show) {
  using namespace std::chrono_literals;
  using Result = decltype(work(progress));
  // Shared, so the thread lets go of the task only once it has finished with it.
  auto task = std::make_shared<std::packaged_task<Result()>>([&] { return work(progress); });
  std::future<Result> result = task->get_future();
  RunInBackground([task] { (*task)(); });
  if (result.wait_for(PROGRESS_DELAY) != std::future_status::ready) {
    const RefusedInput refused(progress, stop);
    QEventLoop loop;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
      if (result.wait_for(0ms) == std::future_status::ready) return loop.quit();
      show(progress.fraction());
    });
    show(progress.fraction());
    timer.start(100);
    loop.exec();
  }
  return result.get();
}

// Work the user cannot stop.
template <typename Work, typename Show>
auto InBackground(Work work, Show show) {
  Progress progress;
  return WaitInBackground(progress, nullptr, work, show);
}

// Work the user may stop with `stop` or Escape: then nothing, whatever the work returned.
template <typename Work, typename Show>
auto StoppableInBackground(QWidget* stop, Work work, Show show)
    -> std::optional<decltype(work(std::declval<Progress&>()))> {
  Progress progress;
  auto result = WaitInBackground(progress, stop, work, show);
  if (progress.stopRequested()) return std::nullopt;
  return result;
}

}  // namespace idn
