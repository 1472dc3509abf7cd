/*
 * Checks that tasks run on workers or on the thread that calls runOne, and that ProcessorCount
 * follows the affinity mask. The affinity tests narrow the real mask, then put it back and count
 * again.
 */
#include "core/worker_pool.h"

#include <gtest/gtest.h>
#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <sched.h>
#endif

#include <atomic>
#include <bit>

namespace idn {
namespace {

TEST(WorkerPool, RunsEveryPostedTask) {
  std::atomic<int> ran{0};
  {
    WorkerPool pool(3);
    EXPECT_EQ(pool.threads(), 3u);
    for (int j = 0; j < 100; ++j) pool.post([&ran] { ++ran; });
    // An empty queue ends the loop while workers may still be busy, so the count is read only
    // after the pool is destroyed.
    while (pool.runOne()) {
    }
  }
  EXPECT_EQ(ran, 100);
}

TEST(WorkerPool, WithoutWorkersTheCallerRunsTheTasks) {
  WorkerPool pool(0);
  int ran = 0;
  pool.post([&ran] { ++ran; });
  // Shows the order: 0 + 1, then times 10, is 10; the other way round gives 1.
  pool.post([&ran] { ran *= 10; });
  EXPECT_TRUE(pool.runOne());
  EXPECT_TRUE(pool.runOne());
  EXPECT_FALSE(pool.runOne());
  EXPECT_EQ(ran, 10);
}

// hardware_concurrency() counts every CPU of the machine; a process pinned to one by taskset
// once kept a chunk in flight for each of them.
#ifdef _WIN32
TEST(ProcessorCount, FollowsTheAffinity) {
  DWORD_PTR all = 0, system = 0;
  ASSERT_TRUE(GetProcessAffinityMask(GetCurrentProcess(), &all, &system));
  // Keeps the lowest set bit alone: 1100 becomes 0100.
  ASSERT_TRUE(SetProcessAffinityMask(GetCurrentProcess(), all & (~all + 1)));
  EXPECT_EQ(ProcessorCount(), 1u);
  ASSERT_TRUE(SetProcessAffinityMask(GetCurrentProcess(), all));
  EXPECT_EQ(ProcessorCount(), static_cast<unsigned>(std::popcount(all)));
}
#else
TEST(ProcessorCount, FollowsTheAffinity) {
  cpu_set_t all;
  ASSERT_EQ(::sched_getaffinity(0, sizeof all, &all), 0);
  // CPU 0 may be outside the mask, so the first permitted one is looked up.
  int first = 0;
  while (!CPU_ISSET(first, &all)) ++first;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  ASSERT_EQ(::sched_setaffinity(0, sizeof one, &one), 0);
  EXPECT_EQ(ProcessorCount(), 1u);
  ASSERT_EQ(::sched_setaffinity(0, sizeof all, &all), 0);
  EXPECT_EQ(ProcessorCount(), static_cast<unsigned>(CPU_COUNT(&all)));
}
#endif

}  // namespace
}  // namespace idn
