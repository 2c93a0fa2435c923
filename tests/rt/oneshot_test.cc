#include "rt/oneshot.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>

#include "rt/cancelled.h"

namespace rt {
namespace {

TEST(OneShotTest, DeliversOneValueAcrossThreads) {
  auto [tx, rx] = oneshot<std::string>();
  std::jthread sender([tx = std::move(tx)]() mutable { EXPECT_TRUE(tx.send("reply")); });
  EXPECT_EQ(rx.recv(), "reply");
  EXPECT_EQ(rx.recv(), std::nullopt);  // the value is taken once
}

TEST(OneShotTest, SenderGoingAwayUnsentWakesTheReceiverWithNothing) {
  auto [tx, rx] = oneshot<int>();
  std::jthread sender([tx = std::move(tx)]() mutable {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    auto gone = std::move(tx);
  });
  EXPECT_EQ(rx.recv(), std::nullopt);
  EXPECT_EQ(rx.try_recv().error(), TryRecvError::Closed);
}

TEST(OneShotTest, SendFailsOnceTheReceiverIsGoneAndDropsTheValue) {
  auto [tx, rx] = oneshot<std::shared_ptr<int>>();
  EXPECT_FALSE(tx.is_closed());
  { auto gone = std::move(rx); }
  EXPECT_TRUE(tx.is_closed());
  auto value = std::make_shared<int>(1);
  EXPECT_FALSE(tx.send(value));
  EXPECT_EQ(value.use_count(), 1);
}

TEST(OneShotTest, TryRecvTellsEmptyFromArrived) {
  auto [tx, rx] = oneshot<int>();
  EXPECT_EQ(rx.try_recv().error(), TryRecvError::Empty);
  EXPECT_TRUE(tx.send(3));
  EXPECT_EQ(rx.try_recv().value(), 3);
  EXPECT_EQ(rx.try_recv().error(), TryRecvError::Closed);
}

TEST(OneShotTest, SecondSendThroughTheSameSenderFails) {
  auto [tx, rx] = oneshot<int>();
  EXPECT_TRUE(tx.send(1));
  EXPECT_FALSE(tx.send(2));
  EXPECT_EQ(rx.recv(), 1);
}

TEST(OneShotTest, RecvThrowsCancelledWhenStoppedWhileWaiting) {
  auto [tx, rx] = oneshot<int>();
  std::stop_source stop;
  bool cancelled = false;
  std::jthread receiver([&, &rx = rx] {
    try {
      (void)rx.recv(stop.get_token());
    } catch (const Cancelled&) {
      cancelled = true;
    }
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  stop.request_stop();
  receiver.join();
  EXPECT_TRUE(cancelled);
  // The slot is intact: a late value can still be received.
  EXPECT_TRUE(tx.send(9));
  EXPECT_EQ(rx.recv(), 9);
}

}  // namespace
}  // namespace rt
