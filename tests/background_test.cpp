#include "app/background.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <stdexcept>
#include <thread>

namespace idn {
namespace {

using namespace std::chrono_literals;

// Long work leaves the event loop running, so the window repaints and shows how far it got.
TEST(InBackground, ShowsProgressWhileLongWorkRuns) {
  int shows = 0;
  double last = 0;
  bool timerFired = false;
  QTimer::singleShot(100, [&] { timerFired = true; });
  const int answer = InBackground(
      [](Progress& progress) {
        progress = 0.5;
        std::this_thread::sleep_for(400ms);
        return 42;
      },
      [&](double done) {
        ++shows;
        last = done;
      });
  EXPECT_EQ(answer, 42);
  EXPECT_TRUE(timerFired);
  EXPECT_GE(shows, 2);
  EXPECT_EQ(last, 0.5);
}

TEST(InBackground, ShortWorkShowsNothing) {
  int shows = 0;
  EXPECT_EQ(InBackground([](Progress&) { return 7; }, [&](double) { ++shows; }), 7);
  EXPECT_EQ(shows, 0);
}

TEST(InBackground, RethrowsWhatTheWorkThrew) {
  EXPECT_THROW(InBackground(
                   [](Progress&) -> int {
                     std::this_thread::sleep_for(100ms);
                     throw std::runtime_error("cannot read");
                   },
                   [](double) {}),
               std::runtime_error);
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
