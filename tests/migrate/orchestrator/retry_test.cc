#include "migrate/orchestrator/retry.h"

#include <gtest/gtest.h>

#include <memory>

#include "fake_clock.h"
#include "fakes.h"
#include "platform/log/capture_sink.h"
#include "platform/log/logger.h"

namespace {

using migrate::orchestrator::retry::RetryPolicy;
using namespace std::chrono_literals;

using tw::testing::LogCapture;

RetryPolicy policy(uint32_t attempts, uint64_t budget_secs, std::shared_ptr<tw::testing::FakeClock> clock) {
  RetryPolicy p = RetryPolicy::from_options(attempts, budget_secs);
  p.clock = std::move(clock);
  return p;
}

model::Error transient() { return model::Error(model::ErrorClass::Transient, "busy"); }

TEST(Retry, GivesUpAfterTheConfiguredAttempts) {
  LogCapture logs(platform::log::Level::Debug);
  auto clock = std::make_shared<tw::testing::FakeClock>();
  int runs = 0;
  auto r = migrate::orchestrator::retry::with_retry(
      policy(10, 300, clock),
      [&]() -> model::Result<int> {
        ++runs;
        return std::unexpected(model::Error(model::ErrorClass::Transient, "busy " + std::to_string(runs)));
      },
      {});
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(runs, 10);
  EXPECT_EQ(r.error().message(), "busy 10");
  auto sleeps = clock->sleeps();
  ASSERT_EQ(sleeps.size(), 9u);
  // Each sleep lies between half and all of 0.1 s, 0.2 s, ... 25.6 s.
  for (std::size_t i = 0; i < sleeps.size(); ++i) {
    const auto d = std::chrono::nanoseconds(100ms) * (1 << i);
    EXPECT_GE(sleeps[i], d / 2) << i;
    EXPECT_LT(sleeps[i], d) << i;
  }
  auto events = logs.sink->events();
  ASSERT_EQ(events.size(), 9u);
  EXPECT_EQ(events[0].target, "migrate::orchestrator::retry");
  EXPECT_EQ(events[0].message, "retrying after transient error");
  EXPECT_EQ(std::get<std::string>(*events[0].field("error")), "transient error: busy 1");
  EXPECT_NE(events[0].field("delay_ms"), nullptr);
}

TEST(Retry, NeverRetriesOtherClasses) {
  LogCapture logs(platform::log::Level::Debug);
  for (auto cls : {model::ErrorClass::Account, model::ErrorClass::Fatal, model::ErrorClass::BatchTooLarge}) {
    auto clock = std::make_shared<tw::testing::FakeClock>();
    int runs = 0;
    auto r = migrate::orchestrator::retry::with_retry(
        policy(10, 300, clock),
        [&]() -> model::Result<void> {
          ++runs;
          return std::unexpected(model::Error(cls, "no"));
        },
        {});
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(), model::Error(cls, "no"));
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(clock->sleeps().empty());
  }
  EXPECT_TRUE(logs.sink->events().empty());
}

TEST(Retry, OneOrZeroAttemptsAndAZeroBudgetNeverRetry) {
  LogCapture logs(platform::log::Level::Debug);
  struct Case {
    uint32_t attempts;
    uint64_t budget;
  };
  for (Case c : {Case{1, 300}, Case{0, 300}, Case{10, 0}}) {
    auto clock = std::make_shared<tw::testing::FakeClock>();
    int runs = 0;
    auto r = migrate::orchestrator::retry::with_retry(
        policy(c.attempts, c.budget, clock),
        [&]() -> model::Result<void> {
          ++runs;
          return std::unexpected(transient());
        },
        {});
    EXPECT_FALSE(r.has_value());
    EXPECT_EQ(runs, 1) << c.attempts << " " << c.budget;
  }
  EXPECT_TRUE(logs.sink->events().empty());
}

TEST(Retry, SucceedsAfterTransientFailures) {
  auto clock = std::make_shared<tw::testing::FakeClock>();
  int runs = 0;
  auto r = migrate::orchestrator::retry::with_retry(
      policy(10, 300, clock),
      [&]() -> model::Result<int> {
        if (++runs < 3) return std::unexpected(transient());
        return 7;
      },
      {});
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(*r, 7);
  EXPECT_EQ(clock->sleeps().size(), 2u);
}

TEST(Retry, BudgetIsTestedBeforeEachSleep) {
  auto clock = std::make_shared<tw::testing::FakeClock>();
  int runs = 0;
  // Budget 1 s: sleeps of at least 0.05 + 0.1 + 0.2 + 0.4 s pass it after the
  // fourth or fifth sleep, long before the attempts run out.
  auto r = migrate::orchestrator::retry::with_retry(
      policy(100, 1, clock),
      [&]() -> model::Result<void> {
        ++runs;
        return std::unexpected(transient());
      },
      {});
  EXPECT_FALSE(r.has_value());
  EXPECT_GE(runs, 4);
  EXPECT_LE(runs, 6);
}

TEST(Retry, DelayDoublesUpToThirtySeconds) {
  RetryPolicy p;
  using migrate::orchestrator::retry::backoff_delay;
  EXPECT_EQ(backoff_delay(p, 1), 100ms);
  EXPECT_EQ(backoff_delay(p, 9), 25600ms);
  EXPECT_EQ(backoff_delay(p, 10), 30s);
  EXPECT_EQ(backoff_delay(p, 1000), 30s);
  using migrate::orchestrator::retry::jittered;
  EXPECT_EQ(jittered(30s, 0), 15s);
  EXPECT_LT(jittered(30s, 1023), 30s);
  EXPECT_GT(jittered(30s, 1023), 29s);
}

}  // namespace
