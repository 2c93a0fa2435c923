#include "migrate/orchestrator/write_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "rt/eventually.h"

namespace {

using migrate::orchestrator::WritePool;
using rt::testing::eventually;

// Operations beyond the bound wait in line for a thread; no more threads
// than the bound are ever started.
TEST(WritePool, RunsAtMostTheBoundAtOnceAndQueuesTheRest) {
  std::atomic<bool> release{false};
  std::atomic<int> running{0};
  std::atomic<int> peak{0};
  std::atomic<int> finished{0};
  {
    WritePool pool(2);
    for (int i = 0; i < 5; ++i) {
      pool.submit([&] {
        int now = ++running;
        int seen = peak.load();
        while (now > seen && !peak.compare_exchange_weak(seen, now)) {
        }
        while (!release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        --running;
        ++finished;
      });
    }
    ASSERT_TRUE(eventually([&] { return running.load() == 2; }));
    EXPECT_EQ(pool.threads(), 2u);
    release = true;
    ASSERT_TRUE(eventually([&] { return finished.load() == 5; }));
    EXPECT_EQ(pool.threads(), 2u);
  }
  EXPECT_EQ(peak.load(), 2);
}

// The destructor waits for the running operation and drops those in line.
TEST(WritePool, DestructionJoinsTheRunningOperationAndDropsTheQueuedOnes) {
  std::atomic<bool> started{false};
  std::atomic<bool> ended{false};
  std::atomic<bool> queued_ran{false};
  auto pool = std::make_unique<WritePool>(1);
  pool->submit([&] {
    started = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ended = true;
  });
  pool->submit([&] { queued_ran = true; });
  ASSERT_TRUE(eventually([&] { return started.load(); }));
  pool.reset();
  EXPECT_TRUE(ended.load());
  EXPECT_FALSE(queued_ran.load());
}

}  // namespace
