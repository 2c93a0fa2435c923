#include "generic/store/worker_bound.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <thread>

#include "rt/cancelled.h"

namespace generic::store {
namespace {

TEST(WorkerBound, NestedEntriesOnOneThreadTakeNoSecondPermit) {
  WorkerBound bound(1);
  auto outer = bound.enter();
  ASSERT_TRUE(outer);
  EXPECT_TRUE(outer->holds_permit());
  EXPECT_EQ(bound.available(), 0u);
  {
    // With the only permit held, a second entry on this thread would wait
    // forever if the bound were not re-entrant.
    auto inner = bound.enter();
    ASSERT_TRUE(inner);
    EXPECT_FALSE(inner->holds_permit());
    EXPECT_TRUE(bound.inside());
  }
  EXPECT_TRUE(bound.inside());  // the outer job still runs
  *outer = WorkerBound::Hold();
  EXPECT_FALSE(bound.inside());
  EXPECT_EQ(bound.available(), 1u);
}

TEST(WorkerBound, OtherBoundsAndOtherThreadsStillWait) {
  WorkerBound a(1);
  WorkerBound b(1);
  auto in_a = a.enter();
  ASSERT_TRUE(in_a);
  EXPECT_FALSE(b.inside());
  auto in_b = b.enter();  // a job of `a` entering `b` takes b's permit
  ASSERT_TRUE(in_b);
  EXPECT_TRUE(in_b->holds_permit());
  EXPECT_EQ(b.available(), 0u);

  // Another thread waits in line for `a`; its stop ends the wait with
  // rt::Cancelled and takes nothing.
  std::stop_source stop;
  bool cancelled = false;
  std::thread waiter([&] {
    try {
      auto never = a.enter(stop.get_token());
    } catch (const rt::Cancelled&) {
      cancelled = true;
    }
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  stop.request_stop();
  waiter.join();
  EXPECT_TRUE(cancelled);
  EXPECT_EQ(a.available(), 0u);
}

TEST(WorkerBound, AClosedBoundRefusesAndAThrowGivesThePermitBack) {
  WorkerBound bound(2);
  EXPECT_THROW(
      [&] {
        auto hold = bound.enter();
        throw std::logic_error("a programming error");
      }(),
      std::logic_error);
  EXPECT_EQ(bound.available(), 2u);
  EXPECT_FALSE(bound.inside());
  bound.close();
  auto refused = bound.enter();
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), rt::SemaphoreError::Closed);
}

}  // namespace
}  // namespace generic::store
