#include "app/background.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <future>
#include <stdexcept>

namespace idn {

namespace {

using namespace std::chrono_literals;

// Holds work on the background thread until the test lets it go, so the work outlasts whatever
// it must outlast however loaded the machine is, and no test waits on the clock. The bound only
// keeps a fault from hanging the test.
class Gate {
 public:
  void open() {
    if (!opened) promise.set_value();
    opened = true;
  }
  // On the background thread: true once opened, false if the bound ran out first.
  bool pass() const { return opening.wait_for(60s) == std::future_status::ready; }

 private:
  std::promise<void> promise;
  std::shared_future<void> opening = promise.get_future().share();
  bool opened = false;
};

// Long work leaves the event loop running, so the window repaints and shows how far it got.
TEST(InBackground, ShowsProgressWhileLongWorkRuns) {
  Gate gate;
  int shows = 0;
  double last = 0;
  bool timerFired = false;
  QTimer::singleShot(0, [&] { timerFired = true; });  // stands for the window's own events
  const int answer = InBackground(
      [&](Progress& progress) {
        progress = 0.5;
        return gate.pass() ? 42 : -1;
      },
      [&](double done) {
        ++shows;
        last = done;
        // Let the work end only once it has been seen halfway, twice, with events handled.
        if (shows >= 2 && done == 0.5 && timerFired) gate.open();
      });
  EXPECT_EQ(answer, 42) << "the work was never let go: shows " << shows << ", last " << last;
  EXPECT_TRUE(timerFired);
  EXPECT_GE(shows, 2);
  EXPECT_EQ(last, 0.5);
}

// What ends before the delay shows nothing; a loaded machine may keep the work from ending in
// time, and then, only then, it may show.
TEST(InBackground, ShortWorkShowsNothing) {
  int shows = 0;
  QElapsedTimer took;
  took.start();
  EXPECT_EQ(InBackground([](Progress&) { return 7; }, [&](double) { ++shows; }), 7);
  if (shows > 0) {
    EXPECT_GE(took.elapsed(), PROGRESS_DELAY.count());
  }
}

// Both ways out: work that fails at once, and work that fails while its progress is shown.
TEST(InBackground, RethrowsWhatTheWorkThrew) {
  EXPECT_THROW(InBackground([](Progress&) -> int { throw std::runtime_error("cannot read"); },
                            [](double) {}),
               std::runtime_error);
  Gate gate;
  bool shown = false;
  EXPECT_THROW(InBackground(
                   [&](Progress&) -> int {
                     if (!gate.pass()) return 0;
                     throw std::runtime_error("cannot read");
                   },
                   [&](double) {
                     shown = true;
                     gate.open();
                   }),
               std::runtime_error);
  EXPECT_TRUE(shown);
}

// Jobs on fresh threads each left their allocations in an arena of their own.
thread_local int jobsOnThisThread = 0;

TEST(InBackground, EveryJobRunsOnOneOtherThread) {
  const auto job = [](Progress&) { return ++jobsOnThisThread; };
  const int first = InBackground(job, [](double) {});
  EXPECT_EQ(InBackground(job, [](double) {}), first + 1);
  EXPECT_EQ(jobsOnThisThread, 0);
}

}  // namespace
}  // namespace idn
