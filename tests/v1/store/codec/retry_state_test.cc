#include "v1/store/codec/retry_state.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stop_token>
#include <vector>

#include "rt/cancelled.h"

namespace v1::store::codec {
namespace {

using Decision = RetryState::Decision;

RetryState range_delete_state() { return RetryState{1000, 1000, 10, 0}; }

TEST(RetryState, LimitHalvesToItsMinimumThenWaitsThenGivesUp) {
  RetryState s = range_delete_state();
  std::vector<uint64_t> limits;
  for (int i = 0; i < 7; ++i) {
    ASSERT_EQ(s.decide(), Decision::RetryNow);
    limits.push_back(*s.limit);
  }
  EXPECT_EQ(limits, (std::vector<uint64_t>{500, 250, 125, 62, 31, 15, 10}));
  // 24 waits with 10 rows; counted by the caller of decide (wait does it).
  for (uint32_t n = 0; n < 24; ++n) {
    ASSERT_EQ(s.decide(), Decision::RetryAfterWait) << n;
    EXPECT_EQ(*s.limit, 10u);
    ++s.attempts;
  }
  EXPECT_EQ(s.decide(), Decision::GiveUp);
  EXPECT_EQ(s.attempts, 24u);
}

TEST(RetryState, LimitSteps) {
  struct Case {
    std::optional<uint64_t> limit;
    uint64_t minimum;
    uint32_t attempts;
    Decision decision;
    std::optional<uint64_t> limit_after;
  } cases[] = {
      {std::nullopt, 10, 0, Decision::RetryNow, 1000},  // none: the initial limit
      {15, 10, 0, Decision::RetryNow, 10},              // half is 7, held at the minimum
      {11, 10, 0, Decision::RetryNow, 10},
      {10, 10, 0, Decision::RetryAfterWait, 10},
      {10, 10, 23, Decision::RetryAfterWait, 10},
      {10, 10, 24, Decision::GiveUp, 10},
      {5, 10, 0, Decision::RetryAfterWait, 5},          // minimum above the limit
  };
  for (const Case& c : cases) {
    RetryState s{c.limit, 1000, c.minimum, c.attempts};
    EXPECT_EQ(s.decide(), c.decision);
    EXPECT_EQ(s.limit, c.limit_after);
    EXPECT_EQ(s.attempts, c.attempts);
  }
}

TEST(RetryState, WaitAnswersAtOnceWhileTheLimitShrinks) {
  RetryState s{std::nullopt, 1000, 10, 0};
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(s.wait());
  EXPECT_EQ(s.limit, 1000u);
  EXPECT_TRUE(s.wait());
  EXPECT_EQ(s.limit, 500u);
  EXPECT_EQ(s.attempts, 0u);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
}

TEST(RetryState, WaitAtTheMinimumSleepsBrieflyAndCounts) {
  RetryState s{10, 1000, 10, 0};
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(s.wait());
  // At most 250 us of back-off; the bound leaves room for a loaded machine.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
  EXPECT_EQ(s.attempts, 1u);
}

TEST(RetryState, GivesUpWithoutSleeping) {
  RetryState s{10, 1000, 10, 24};
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(s.wait());
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
  EXPECT_EQ(s.attempts, 24u);
}

TEST(RetryState, StoppedWaitLeavesTheCountUnchanged) {
  RetryState s{10, 1000, 10, 12};  // up to 1 s of back-off
  std::stop_source stop;
  stop.request_stop();
  EXPECT_THROW(s.wait(stop.get_token()), rt::Cancelled);
  EXPECT_EQ(s.attempts, 12u);
}

TEST(PageGate, ShrinksFromEachPageLimitKind) {
  using Tag = PageLimit::Tag;
  struct Case {
    PageLimit before;
    uint64_t requested;
    uint64_t minimum;
    uint32_t attempts;
    Decision decision;
    PageLimit after;
  } cases[] = {
      {PageLimit::unlimited(), 1000, 10, 0, Decision::RetryNow, {Tag::Shrunk, 1000, 0}},
      {PageLimit::growing(4000), 1000, 10, 0, Decision::RetryNow, {Tag::Shrunk, 1000, 0}},  // capped
      {{Tag::Shrunk, 1000, 0}, 1000, 10, 0, Decision::RetryNow, {Tag::Shrunk, 500, 0}},
      {{Tag::Shrunk, 15, 0}, 1000, 10, 0, Decision::RetryNow, {Tag::Shrunk, 10, 0}},
      {{Tag::Shrunk, 10, 0}, 1000, 10, 23, Decision::RetryAfterWait, {Tag::Shrunk, 10, 0}},
      {{Tag::Shrunk, 10, 0}, 1000, 10, 24, Decision::GiveUp, {Tag::Shrunk, 10, 0}},
      {PageLimit::counted(3), 1000, 10, 0, Decision::RetryAfterWait, {Tag::Counted, 3, 3}},  // waits at once
      {{Tag::Counted, 700, 1000}, 1000, 10, 0, Decision::RetryNow, {Tag::Counted, 700, 350}},
      {{Tag::Counted, 5000, 1000}, 512, 16, 0, Decision::RetryNow, {Tag::Counted, 5000, 500}},
      {PageLimit::unlimited(), uint64_t{1} << 40, 10, 0, Decision::RetryNow, {Tag::Shrunk, UINT32_MAX, 0}},
  };
  for (Case& c : cases) {
    PageLimit page = c.before;
    EXPECT_EQ(RetryState::decide(page, c.attempts, c.requested, c.minimum), c.decision);
    EXPECT_EQ(page, c.after) << page.a << " " << page.b;
  }
}

TEST(PageGate, FromAThousandToTenThenTwentyFourWaits) {
  PageLimit page = PageLimit::unlimited();
  uint32_t attempts = 0;
  std::vector<uint32_t> sizes;
  uint32_t waits = 0;
  const auto no_wait = [&](uint32_t) {
    ++waits;
    return std::chrono::microseconds(0);
  };
  while (RetryState::shrink_or_wait(page, attempts, 1000, 10, {}, no_wait)) sizes.push_back(*page.rows());
  EXPECT_EQ(std::vector<uint32_t>(sizes.begin(), sizes.begin() + 8),
            (std::vector<uint32_t>{1000, 500, 250, 125, 62, 31, 15, 10}));
  EXPECT_EQ(waits, 24u);
  EXPECT_EQ(attempts, 24u);
}

TEST(PageGate, GrowingPagesMultiplyByFourAndSaturate) {
  PageLimit page = PageLimit::growing(1);
  std::vector<uint32_t> sizes;
  for (int i = 0; i < 4; ++i) {
    sizes.push_back(*page.rows());
    page.after_full_page();
  }
  EXPECT_EQ(sizes, (std::vector<uint32_t>{1, 4, 16, 64}));
  PageLimit big = PageLimit::growing(UINT32_MAX / 2);
  big.after_full_page();
  EXPECT_EQ(big.a, UINT32_MAX);
  PageLimit counted = PageLimit::counted(7);
  counted.after_full_page();
  EXPECT_EQ(counted.rows(), 7u);
  EXPECT_EQ(PageLimit::unlimited().rows(), std::nullopt);
}

}  // namespace
}  // namespace v1::store::codec
