#include "rt/watch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "rt/cancelled.h"

namespace rt {
namespace {

TEST(WatchTest, VersionStartsAtZeroAndGrowsWithEverySend) {
  auto [tx, rx] = watch<int>(10);
  EXPECT_EQ(rx.version(), 0u);
  EXPECT_EQ(rx.get(), 10);
  EXPECT_FALSE(rx.has_changed());
  tx.send(11);
  tx.send(12);
  EXPECT_EQ(tx.version(), 2u);
  EXPECT_TRUE(rx.has_changed());
  EXPECT_EQ(rx.get(), 12);           // only the latest value is kept
  EXPECT_TRUE(rx.has_changed());     // get() does not mark it seen
  EXPECT_EQ(rx.get_and_mark_seen(), 12);
  EXPECT_FALSE(rx.has_changed());
  EXPECT_EQ(rx.seen_version(), 2u);
}

TEST(WatchTest, ChangedWakesEveryWaiter) {
  auto [tx, rx] = watch<int>(0);
  std::atomic<int> woke{0};
  std::vector<std::jthread> waiters;
  for (int i = 0; i < 4; ++i)
    waiters.emplace_back([&woke, r = rx]() mutable {
      if (r.changed() && r.get() == 1) ++woke;
    });
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  tx.send(1);
  waiters.clear();
  EXPECT_EQ(woke.load(), 4);
}

TEST(WatchTest, UnseenVersionComesBeforeTheClose) {
  auto [tx, rx] = watch<int>(0);
  tx.send(5);
  { auto gone = std::move(tx); }
  EXPECT_TRUE(rx.is_closed());
  EXPECT_TRUE(rx.changed());
  EXPECT_EQ(rx.get(), 5);
  EXPECT_FALSE(rx.changed());  // closed, nothing new
}

TEST(WatchTest, SenderGoingAwayWakesAWaiterWithFalse) {
  auto [tx, rx] = watch<int>(0);
  std::atomic<int> result{-1};
  std::jthread waiter([&, &rx = rx] { result = rx.changed() ? 1 : 0; });
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  { auto gone = std::move(tx); }
  waiter.join();
  EXPECT_EQ(result.load(), 0);
}

TEST(WatchTest, CopiesKeepTheirSeenVersionAndNewReceiversStartCurrent) {
  auto [tx, rx] = watch<int>(0);
  tx.send(1);
  WatchReceiver<int> copy = rx;                // has not seen version 1
  WatchReceiver<int> fresh = tx.subscribe();   // has seen version 1
  EXPECT_TRUE(copy.has_changed());
  EXPECT_FALSE(fresh.has_changed());
  EXPECT_EQ(tx.receiver_count(), 3u);
  { auto a = std::move(rx), b = std::move(copy), c = std::move(fresh); }
  EXPECT_EQ(tx.receiver_count(), 0u);
  EXPECT_TRUE(tx.is_closed());
  tx.send(2);  // stores even with nobody listening
  EXPECT_EQ(tx.get(), 2);
}

TEST(WatchTest, ChangedThrowsCancelledWhenStoppedWhileWaiting) {
  auto [tx, rx] = watch<int>(0);
  std::stop_source stop;
  bool cancelled = false;
  std::jthread waiter([&, &rx = rx] {
    try {
      (void)rx.changed(stop.get_token());
    } catch (const Cancelled&) {
      cancelled = true;
    }
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  stop.request_stop();
  waiter.join();
  EXPECT_TRUE(cancelled);
  EXPECT_EQ(rx.seen_version(), 0u);
}

}  // namespace
}  // namespace rt
