#include "migrate/orchestrator/rate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "fake_clock.h"

namespace {

using migrate::orchestrator::rate::RateLimiter;
using namespace std::chrono_literals;

TEST(RateLimiter, ThreeCallersAtOnceStartAt0And100And200Ms) {
  auto clock = std::make_shared<tw::testing::FakeClock>(/*advance_on_sleep=*/false);
  RateLimiter limiter(1000, clock);
  ASSERT_EQ(limiter.period(), std::chrono::nanoseconds(1ms));
  std::vector<std::jthread> callers;
  for (int i = 0; i < 3; ++i) callers.emplace_back([&] { limiter.acquire(100, {}); });
  callers.clear();
  auto deadlines = clock->deadlines();
  std::sort(deadlines.begin(), deadlines.end());
  // The first caller starts at once (no sleep); the others wait for 100 and 200 ms.
  ASSERT_EQ(deadlines.size(), 2u);
  EXPECT_EQ(deadlines[0] - clock->start(), 100ms);
  EXPECT_EQ(deadlines[1] - clock->start(), 200ms);
}


TEST(RateLimiter, WithoutARateNobodyWaits) {
  auto clock = std::make_shared<tw::testing::FakeClock>(false);
  RateLimiter limiter(0, clock);
  EXPECT_FALSE(limiter.period().has_value());
  for (int i = 0; i < 5; ++i) limiter.acquire(1'000'000, {});
  EXPECT_TRUE(clock->deadlines().empty());
}

TEST(RateLimiter, PeriodIsTruncated) {
  RateLimiter three(3);
  EXPECT_EQ(three.period(), std::chrono::nanoseconds(333'333'333));
  RateLimiter one(1);
  EXPECT_EQ(one.period(), std::chrono::nanoseconds(1s));
}

TEST(RateLimiter, ZeroCostWaitsButPushesNobodyBack) {
  auto clock = std::make_shared<tw::testing::FakeClock>(false);
  RateLimiter limiter(1000, clock);
  limiter.acquire(10, {});  // slot 0, next 10 ms
  limiter.acquire(0, {});   // slot 10 ms, next stays 10 ms
  limiter.acquire(1, {});   // slot 10 ms
  auto d = clock->deadlines();
  ASSERT_EQ(d.size(), 2u);
  EXPECT_EQ(d[0] - clock->start(), 10ms);
  EXPECT_EQ(d[1] - clock->start(), 10ms);
}

TEST(RateLimiter, IdleTimeIsNotSavedUp) {
  auto clock = std::make_shared<tw::testing::FakeClock>(false);
  RateLimiter limiter(1000, clock);
  clock->advance(10s);
  limiter.acquire(100, {});
  EXPECT_TRUE(clock->deadlines().empty());
  limiter.acquire(1, {});
  ASSERT_EQ(clock->deadlines().size(), 1u);
  EXPECT_EQ(clock->deadlines()[0] - clock->start(), 10s + 100ms);
}

}  // namespace
