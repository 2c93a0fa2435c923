#include "rt/notifier.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "rt/cancelled.h"
#include "rt/channel.h"
#include "rt/eventually.h"
#include "rt/oneshot.h"
#include "rt/semaphore.h"
#include "rt/shutdown_flag.h"
#include "rt/task.h"
#include "rt/watch.h"

namespace rt {
namespace {

using namespace std::chrono_literals;
using rt::testing::eventually;

// One consumer waits on a channel and the shutdown flag at once: it takes
// every item, and it ends on the flag even while the producer is idle.
TEST(NotifierTest, SelectOverAChannelAndTheShutdownFlagLosesNoWakeUp) {
  constexpr int kItems = 5000;
  auto [tx, rx] = bounded_channel<int>(4);
  ShutdownFlag flag;
  std::atomic<int> received{0};
  std::jthread consumer([&, &rx = rx] {
    Notifier n;
    auto s1 = rx.subscribe(n);
    auto s2 = flag.subscribe(n);
    for (;;) {
      std::uint64_t seen = n.epoch();
      bool progressed = false;
      while (auto item = rx.try_recv()) {
        ASSERT_EQ(*item, received.load());
        ++received;
        progressed = true;
      }
      if (flag.is_set()) return;
      if (!progressed) n.wait(seen, {});
    }
  });
  for (int i = 0; i < kItems; ++i) ASSERT_TRUE(tx.send(i).has_value());
  ASSERT_TRUE(eventually([&] { return received.load() == kItems; }));
  std::this_thread::sleep_for(1ms);  // let the consumer go back to waiting
  flag.set();
  consumer.join();
  EXPECT_EQ(received.load(), kItems);
}

TEST(NotifierTest, EverySourceBumpsTheEpoch) {
  Notifier n;
  auto [ctx, crx] = unbounded_channel<int>();
  auto [otx, orx] = oneshot<int>();
  auto [wtx, wrx] = watch<int>(0);
  ShutdownFlag flag;
  TaskSet<int> set;
  ShutdownFlag release_task;
  auto task = spawn([&release_task] { release_task.wait({}); });
  Semaphore sem(1);
  auto held = sem.try_acquire(1);
  Subscription subs[] = {crx.subscribe(n), orx.subscribe(n), wrx.subscribe(n), flag.subscribe(n),
                         set.subscribe(n),  task.subscribe(n), sem.subscribe(n)};

  auto bumped = [&](auto&& change) {
    std::uint64_t before = n.epoch();
    change();
    return eventually([&] { return n.epoch() != before; });
  };
  EXPECT_TRUE(bumped([&] { (void)ctx.send(1); }));
  EXPECT_TRUE(bumped([&] { auto gone = std::move(ctx); }));  // last sender left
  EXPECT_TRUE(bumped([&] { otx.send(1); }));
  EXPECT_TRUE(bumped([&] { wtx.send(1); }));
  EXPECT_TRUE(bumped([&] { auto gone = std::move(wtx); }));
  EXPECT_TRUE(bumped([&] { flag.set(); }));
  EXPECT_TRUE(bumped([&] { set.spawn([] { return 1; }); }));
  EXPECT_TRUE(bumped([&] { release_task.set(); }));
  EXPECT_TRUE(bumped([&] { held->release(); }));
  EXPECT_TRUE(bumped([&] { sem.add_permits(1); }));
  EXPECT_TRUE(bumped([&] { sem.close(); }));
  (void)task.join();
}

TEST(NotifierTest, DestroyedSubscriptionNoLongerBumps) {
  Notifier n;
  ShutdownFlag flag;
  {
    auto s = flag.subscribe(n);
  }
  flag.set();
  EXPECT_EQ(n.epoch(), 0u);
}

TEST(NotifierTest, SubscriptionMayOutliveItsSource) {
  Notifier n;
  Subscription s;
  {
    auto [tx, rx] = unbounded_channel<int>();
    s = rx.subscribe(n);
  }
  s.reset();  // must not touch the freed channel (checked under sanitizers)
}

// A Subscription that outlives its Notifier would write into freed memory:
// the Notifier's destructor stops the process in every build.
TEST(NotifierDeathTest, DestroyedWhileSubscribedAborts) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        ShutdownFlag flag;
        auto n = std::make_unique<Notifier>();
        auto s = flag.subscribe(*n);
        n.reset();
      },
      "destroyed while a Subscription on it is alive");
}

TEST(NotifierTest, WaitEndsOnTimeoutOrStop) {
  Notifier n;
  EXPECT_FALSE(n.wait_for(0, 2ms, {}));
  n.notify();
  EXPECT_TRUE(n.wait_for(0, 1h, {}));  // the epoch has already moved
  std::stop_source stop;
  std::jthread stopper([&] {
    std::this_thread::sleep_for(2ms);
    stop.request_stop();
  });
  EXPECT_THROW(n.wait(1, stop.get_token()), Cancelled);
  EXPECT_THROW((void)n.wait_for(1, 1h, stop.get_token()), Cancelled);
}

}  // namespace
}  // namespace rt
