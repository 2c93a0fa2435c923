#include "rt/shutdown_flag.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "rt/cancelled.h"

namespace rt {
namespace {

TEST(ShutdownFlagTest, SetsOnceAndStaysSet) {
  ShutdownFlag flag;
  EXPECT_FALSE(flag.is_set());
  EXPECT_TRUE(flag.set());
  EXPECT_FALSE(flag.set());
  EXPECT_TRUE(flag.is_set());
  flag.wait({});  // returns at once
  EXPECT_TRUE(flag.wait_for(std::chrono::hours(1), {}));
}

TEST(ShutdownFlagTest, SetWakesEveryWaiter) {
  ShutdownFlag flag;
  std::atomic<int> woke{0};
  std::vector<std::jthread> waiters;
  for (int i = 0; i < 8; ++i)
    waiters.emplace_back([&] {
      flag.wait({});
      ++woke;
    });
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  flag.set();
  waiters.clear();
  EXPECT_EQ(woke.load(), 8);
}

// A set() that races with waiters just starting to wait must reach all of
// them; a missed wake-up would hang the join below.
TEST(ShutdownFlagTest, SetRacingWithNewWaitersIsNeverMissed) {
  for (int round = 0; round < 200; ++round) {
    ShutdownFlag flag;
    std::vector<std::jthread> waiters;
    for (int i = 0; i < 3; ++i) waiters.emplace_back([&] { flag.wait({}); });
    flag.set();
    waiters.clear();
  }
}

TEST(ShutdownFlagTest, WaitForTimesOutWhenNotSet) {
  ShutdownFlag flag;
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(flag.wait_for(std::chrono::milliseconds(5), {}));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(5));
}

TEST(ShutdownFlagTest, WaitForEndsEarlyWhenSet) {
  ShutdownFlag flag;
  std::jthread setter([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    flag.set();
  });
  EXPECT_TRUE(flag.wait_for(std::chrono::hours(1), {}));
}

TEST(ShutdownFlagTest, WaitsThrowCancelledWhenStopped) {
  ShutdownFlag flag;
  std::stop_source stop;
  std::atomic<int> cancelled{0};
  std::jthread waiter([&] {
    try {
      flag.wait(stop.get_token());
    } catch (const Cancelled&) {
      ++cancelled;
    }
    try {
      (void)flag.wait_for(std::chrono::hours(1), stop.get_token());
    } catch (const Cancelled&) {
      ++cancelled;
    }
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  stop.request_stop();
  waiter.join();
  EXPECT_EQ(cancelled.load(), 2);
  EXPECT_FALSE(flag.is_set());
}

}  // namespace
}  // namespace rt
