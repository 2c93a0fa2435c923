#include "rt/sleep.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace rt {
namespace {

using namespace std::chrono_literals;

TEST(SleepTest, FullSleepReturnsTrueAfterTheDuration) {
  auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(sleep_for(3ms, {}));
  EXPECT_GE(std::chrono::steady_clock::now() - start, 3ms);
  EXPECT_TRUE(sleep_for(0ms, {}));
  EXPECT_TRUE(sleep_for(-5ms, {}));
}

TEST(SleepTest, StopInterruptsALongSleep) {
  for (auto duration : {std::chrono::steady_clock::duration(std::chrono::hours(1)),
                        std::chrono::steady_clock::duration::max()}) {
    std::stop_source stop;
    std::jthread stopper([&] {
      std::this_thread::sleep_for(2ms);
      stop.request_stop();
    });
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(sleep_for(duration, stop.get_token()));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
  }
}

TEST(SleepTest, SleepAfterAStopReturnsFalseAtOnce) {
  std::stop_source stop;
  stop.request_stop();
  EXPECT_FALSE(sleep_for(std::chrono::hours(24 * 365 * 1000), stop.get_token()));
  EXPECT_FALSE(sleep_for(0ms, stop.get_token()));
}

}  // namespace
}  // namespace rt
