#include "rt/semaphore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <stdexcept>
#include <thread>
#include <vector>

#include "rt/cancelled.h"
#include "rt/eventually.h"

namespace rt {
namespace {

using rt::testing::eventually;

TEST(SemaphoreTest, AcquiresSeveralPermitsAtOnceAndGivesThemBackOnDestruction) {
  Semaphore sem(5);
  {
    auto p = sem.acquire(3);
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(p->count(), 3u);
    EXPECT_EQ(sem.available_permits(), 2u);
  }
  EXPECT_EQ(sem.available_permits(), 5u);
}

TEST(SemaphoreTest, TryAcquireRefusesWhenTooFewAreFree) {
  Semaphore sem(2);
  auto held = sem.try_acquire(2);
  ASSERT_TRUE(held.has_value());
  auto refused = sem.try_acquire(1);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), SemaphoreError::NoPermits);
  EXPECT_EQ(sem.available_permits(), 0u);  // a failed attempt leaves it as it was
}

TEST(SemaphoreTest, TwoThreadsRacingForTheLastPermitOnlyOneGetsIt) {
  for (int round = 0; round < 200; ++round) {
    Semaphore sem(1);
    std::atomic<int> winners{0};
    std::vector<Permit> kept(2);
    std::jthread a([&] { if (auto p = sem.try_acquire()) { ++winners; kept[0] = std::move(*p); } });
    std::jthread b([&] { if (auto p = sem.try_acquire()) { ++winners; kept[1] = std::move(*p); } });
    a.join();
    b.join();
    EXPECT_EQ(winners.load(), 1);
  }
}

TEST(SemaphoreTest, WaiterIsServedWhenPermitsComeBack) {
  Semaphore sem(1);
  auto held = sem.acquire(1);
  std::atomic<bool> got{false};
  std::jthread waiter([&] {
    auto p = sem.acquire(1);
    got = p.has_value();
  });
  ASSERT_TRUE(eventually([&] { return sem.waiting() == 1; }));
  EXPECT_FALSE(got.load());
  held->release();
  waiter.join();
  EXPECT_TRUE(got.load());
  EXPECT_EQ(sem.available_permits(), 1u);
}

TEST(SemaphoreTest, LargeRequestIsNotOvertakenBySmallOnesAndTryAcquireDoesNotJumpTheLine) {
  Semaphore sem(2);
  std::atomic<bool> big_done{false};
  std::jthread big([&] {
    auto p = sem.acquire(3);
    big_done = p.has_value();
  });
  ASSERT_TRUE(eventually([&] { return sem.waiting() == 1; }));
  // Two permits are free, but the waiter for three is first in line.
  EXPECT_EQ(sem.try_acquire(1).error(), SemaphoreError::NoPermits);
  sem.add_permits(1);
  big.join();
  EXPECT_TRUE(big_done.load());
  EXPECT_EQ(sem.available_permits(), 3u);
}

TEST(SemaphoreTest, StoppedWaiterGivesUpItsPlaceToThoseBehindIt) {
  Semaphore sem(1);
  std::stop_source big_stop;
  std::atomic<bool> big_cancelled{false};
  std::jthread big([&] {
    try {
      (void)sem.acquire(2, big_stop.get_token());
    } catch (const Cancelled&) {
      big_cancelled = true;
    }
  });
  ASSERT_TRUE(eventually([&] { return sem.waiting() == 1; }));
  std::atomic<bool> small_done{false};
  std::jthread small([&] {
    auto p = sem.acquire(1);
    small_done = p.has_value();
  });
  ASSERT_TRUE(eventually([&] { return sem.waiting() == 2; }));
  EXPECT_FALSE(small_done.load());  // the free permit is held back for the first waiter
  big_stop.request_stop();
  big.join();
  small.join();
  EXPECT_TRUE(big_cancelled.load());
  EXPECT_TRUE(small_done.load());
  EXPECT_EQ(sem.available_permits(), 1u);  // the stopped waiter took nothing
  EXPECT_EQ(sem.waiting(), 0u);
}

TEST(SemaphoreTest, StopBeforeWaitingThrowsCancelledOnlyWhenItWouldWait) {
  Semaphore sem(1);
  std::stop_source stop;
  stop.request_stop();
  auto p = sem.acquire(1, stop.get_token());  // free: completes
  ASSERT_TRUE(p.has_value());
  EXPECT_THROW((void)sem.acquire(1, stop.get_token()), Cancelled);
  EXPECT_EQ(sem.waiting(), 0u);
}

TEST(SemaphoreTest, CloseFailsWaitingAndLaterAcquires) {
  Semaphore sem(0);
  std::atomic<int> closed_seen{0};
  std::vector<std::jthread> waiters;
  for (int i = 0; i < 3; ++i)
    waiters.emplace_back([&] {
      auto p = sem.acquire(1);
      if (!p && p.error() == SemaphoreError::Closed) ++closed_seen;
    });
  ASSERT_TRUE(eventually([&] { return sem.waiting() == 3; }));
  sem.close();
  for (auto& w : waiters) w.join();
  EXPECT_EQ(closed_seen.load(), 3);
  EXPECT_TRUE(sem.is_closed());
  EXPECT_EQ(sem.acquire(1).error(), SemaphoreError::Closed);
  EXPECT_EQ(sem.try_acquire(1).error(), SemaphoreError::Closed);
  sem.add_permits(4);  // a closed semaphore with free permits still refuses
  EXPECT_EQ(sem.try_acquire(1).error(), SemaphoreError::Closed);
}

TEST(SemaphoreTest, PermitHeldAcrossCloseIsStillGivenBack) {
  Semaphore sem(2);
  auto p = sem.acquire(2);
  sem.close();
  p->release();
  EXPECT_EQ(sem.available_permits(), 2u);
}

TEST(SemaphoreTest, MergedPermitsAreGivenBackTogether) {
  Semaphore sem(6);
  auto a = sem.acquire(2);
  auto b = sem.try_acquire(3);
  a->merge(std::move(*b));
  EXPECT_EQ(a->count(), 5u);
  EXPECT_EQ(b->count(), 0u);
  EXPECT_FALSE(b->valid());
  b->release();  // an emptied permit gives nothing back
  EXPECT_EQ(sem.available_permits(), 1u);
  Permit empty;
  empty.merge(std::move(*a));  // an empty permit takes the other one over
  EXPECT_EQ(empty.count(), 5u);
  empty = Permit();
  EXPECT_EQ(sem.available_permits(), 6u);
}

TEST(SemaphoreTest, MovedPermitIsGivenBackOnce) {
  Semaphore sem(3);
  {
    auto p = sem.acquire(2);
    Permit moved = std::move(*p);
    Permit again;
    again = std::move(moved);
    EXPECT_EQ(again.count(), 2u);
    EXPECT_EQ(sem.available_permits(), 1u);
  }
  EXPECT_EQ(sem.available_permits(), 3u);
}

TEST(SemaphoreTest, MergingPermitsOfDifferentSemaphoresIsAProgrammingError) {
  Semaphore one(1), two(1);
  auto a = one.acquire(1);
  auto b = two.acquire(1);
  EXPECT_THROW(a->merge(std::move(*b)), std::logic_error);
  EXPECT_EQ(a->count(), 1u);
  EXPECT_EQ(b->count(), 1u);
}

TEST(SemaphoreTest, PermitOutlivesItsSemaphore) {
  Permit p;
  {
    Semaphore sem(1);
    p = std::move(*sem.acquire(1));
  }
  EXPECT_EQ(p.count(), 1u);
  p.release();  // must not touch freed memory (checked under sanitizers)
}

TEST(SemaphoreTest, AddingPermitsBeyondTheMaximumIsAProgrammingError) {
  Semaphore sem(Semaphore::kMaxPermits);
  EXPECT_THROW(sem.add_permits(1), std::logic_error);
  EXPECT_THROW(Semaphore(Semaphore::kMaxPermits + 1), std::logic_error);
}

// Many threads take 1 to 3 permits at a time, some of them stopped while
// waiting; the number of permits out never passes the total and every permit
// comes back.
TEST(SemaphoreTest, StressNoOversubscriptionAndNoLeaksWithStops) {
  constexpr std::size_t kTotal = 4;
  Semaphore sem(kTotal);
  std::atomic<std::size_t> out{0};
  std::atomic<std::size_t> peak{0};
  std::atomic<int> cancelled{0};
  std::vector<std::jthread> workers;
  for (int t = 0; t < 8; ++t) {
    workers.emplace_back([&, t] {
      std::mt19937 rng(t);
      for (int i = 0; i < 300; ++i) {
        std::size_t n = 1 + rng() % 3;
        std::stop_source stop;
        std::jthread stopper;
        if (rng() % 4 == 0) stopper = std::jthread([&stop] { stop.request_stop(); });
        try {
          auto p = sem.acquire(n, stop.get_token());
          ASSERT_TRUE(p.has_value());
          std::size_t now = out.fetch_add(n) + n;
          std::size_t seen = peak.load();
          while (now > seen && !peak.compare_exchange_weak(seen, now)) {
          }
          std::this_thread::yield();
          out.fetch_sub(n);
        } catch (const Cancelled&) {
          ++cancelled;
        }
      }
    });
  }
  workers.clear();
  EXPECT_LE(peak.load(), kTotal);
  EXPECT_EQ(sem.available_permits(), kTotal);
  EXPECT_EQ(sem.waiting(), 0u);
}

}  // namespace
}  // namespace rt
