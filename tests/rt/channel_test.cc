#include "rt/channel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "rt/cancelled.h"
#include "rt/eventually.h"

namespace rt {
namespace {

using rt::testing::eventually;

TEST(ChannelTest, ReceiverDrainsQueuedItemsBeforeItSeesTheClose) {
  auto [tx, rx] = bounded_channel<int>(4);
  ASSERT_TRUE(tx.send(1).has_value());
  ASSERT_TRUE(tx.send(2).has_value());
  ASSERT_TRUE(tx.send(3).has_value());
  { auto gone = std::move(tx); }  // every sender gone
  EXPECT_EQ(rx.recv(), 1);
  EXPECT_EQ(rx.try_recv().value(), 2);
  EXPECT_EQ(rx.recv(), 3);
  EXPECT_EQ(rx.recv(), std::nullopt);
  EXPECT_EQ(rx.try_recv().error(), TryRecvError::Closed);
}

TEST(ChannelTest, ChannelStaysOpenWhileAnyCopyOfTheSenderLives) {
  auto [tx, rx] = unbounded_channel<int>();
  auto copy = tx;
  { auto gone = std::move(tx); }
  EXPECT_EQ(rx.try_recv().error(), TryRecvError::Empty);
  ASSERT_TRUE(copy.send(7).has_value());
  { auto gone = std::move(copy); }
  EXPECT_EQ(rx.recv(), 7);
  EXPECT_EQ(rx.recv(), std::nullopt);
}

TEST(ChannelTest, RecvWakesWhenTheLastSenderGoesAway) {
  auto [tx, rx] = bounded_channel<int>(1);
  std::optional<std::optional<int>> got;
  std::jthread consumer([&, &rx = rx] { got = rx.recv(); });
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  { auto gone = std::move(tx); }
  consumer.join();
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(*got, std::nullopt);
}

TEST(ChannelTest, BoundedSendWaitsForAPlace) {
  auto [tx, rx] = bounded_channel<int>(1);
  ASSERT_TRUE(tx.send(1).has_value());
  EXPECT_EQ(tx.try_send(2).error().kind, TrySendError<int>::Kind::Full);
  std::atomic<bool> sent{false};
  std::jthread producer([&, &tx = tx] {
    ASSERT_TRUE(tx.send(2).has_value());
    sent = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_FALSE(sent.load());
  EXPECT_EQ(rx.recv(), 1);
  producer.join();
  EXPECT_TRUE(sent.load());
  EXPECT_EQ(rx.recv(), 2);
}

TEST(ChannelTest, StoppedSendTakesNoPlaceAndQueuesNothing) {
  auto [tx, rx] = bounded_channel<int>(1);
  ASSERT_TRUE(tx.send(1).has_value());
  std::stop_source stop;
  std::atomic<bool> cancelled{false};
  std::jthread producer([&, &tx = tx] {
    try {
      (void)tx.send(99, stop.get_token());
    } catch (const Cancelled&) {
      cancelled = true;
    }
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  stop.request_stop();
  producer.join();
  EXPECT_TRUE(cancelled.load());
  EXPECT_EQ(rx.recv(), 1);
  // The place freed by the receive is there for the next sender.
  ASSERT_TRUE(tx.try_send(2).has_value());
  EXPECT_EQ(tx.try_send(3).error().kind, TrySendError<int>::Kind::Full);
  EXPECT_EQ(rx.recv(), 2);
  EXPECT_EQ(rx.try_recv().error(), TryRecvError::Empty);  // 99 never arrived
}

TEST(ChannelTest, StoppedSenderDoesNotSwallowTheWakeUpOfAnother) {
  auto [tx, rx] = bounded_channel<int>(1);
  ASSERT_TRUE(tx.send(0).has_value());
  std::stop_source stop_a;
  std::jthread a([&, tx = tx]() mutable {
    try {
      (void)tx.send(1, stop_a.get_token());
    } catch (const Cancelled&) {
    }
  });
  std::atomic<bool> b_sent{false};
  std::jthread b([&, tx = tx]() mutable { b_sent = tx.send(2).has_value(); });
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  stop_a.request_stop();
  a.join();
  EXPECT_EQ(rx.recv(), 0);
  b.join();
  EXPECT_TRUE(b_sent.load());
  EXPECT_EQ(rx.recv(), 2);
}

TEST(ChannelTest, SendGivesTheValueBackOnceTheReceiverIsGone) {
  auto [tx, rx] = bounded_channel<std::unique_ptr<int>>(2);
  { auto gone = std::move(rx); }
  EXPECT_TRUE(tx.is_closed());
  auto r = tx.send(std::make_unique<int>(5));
  ASSERT_FALSE(r.has_value());
  ASSERT_NE(r.error(), nullptr);
  EXPECT_EQ(*r.error(), 5);
  auto t = tx.try_send(std::make_unique<int>(6));
  ASSERT_FALSE(t.has_value());
  EXPECT_EQ(t.error().kind, TrySendError<std::unique_ptr<int>>::Kind::Closed);
  EXPECT_EQ(*t.error().value, 6);
}

TEST(ChannelTest, ReceiverGoingAwayWakesAWaitingSenderWithItsValue) {
  auto [tx, rx] = bounded_channel<std::string>(1);
  ASSERT_TRUE(tx.send("queued").has_value());
  std::expected<void, std::string> result;
  std::jthread producer([&, &tx = tx] { result = tx.send("waiting"); });
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  { auto gone = std::move(rx); }
  producer.join();
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), "waiting");
}

TEST(ChannelTest, CloseRefusesSendsButKeepsQueuedItems) {
  auto [tx, rx] = bounded_channel<int>(2);
  ASSERT_TRUE(tx.send(1).has_value());
  ASSERT_TRUE(tx.send(2).has_value());
  std::expected<void, int> waiting_result;
  std::jthread producer([&, &tx = tx] { waiting_result = tx.send(3); });
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  rx.close();
  producer.join();
  ASSERT_FALSE(waiting_result.has_value());
  EXPECT_EQ(waiting_result.error(), 3);
  EXPECT_EQ(tx.send(4).error(), 4);
  EXPECT_EQ(rx.recv(), 1);
  EXPECT_EQ(rx.recv(), 2);
  EXPECT_EQ(rx.recv(), std::nullopt);  // senders still exist, but the channel is closed
}

TEST(ChannelTest, RecvManyTakesWhatIsWaitingUpToTheLimit) {
  auto [tx, rx] = unbounded_channel<int>();
  for (int i = 1; i <= 5; ++i) ASSERT_TRUE(tx.send(i).has_value());
  std::vector<int> out = {0};
  EXPECT_EQ(rx.recv_many(out, 3), 3u);
  EXPECT_EQ(out, (std::vector<int>{0, 1, 2, 3}));  // appended, in order
  EXPECT_EQ(rx.recv_many(out, 10), 2u);
  EXPECT_EQ(out, (std::vector<int>{0, 1, 2, 3, 4, 5}));
  { auto gone = std::move(tx); }
  EXPECT_EQ(rx.recv_many(out, 10), 0u);  // closed and drained
}

TEST(ChannelTest, RecvManyWaitsForTheFirstItem) {
  auto [tx, rx] = unbounded_channel<int>();
  std::vector<int> out;
  std::size_t n = 0;
  std::jthread consumer([&, &rx = rx] { n = rx.recv_many(out, 512); });
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_TRUE(tx.send(42).has_value());
  consumer.join();
  EXPECT_EQ(n, 1u);
  EXPECT_EQ(out, std::vector<int>{42});
}

TEST(ChannelTest, ReceiveThrowsCancelledWhenStoppedWhileWaiting) {
  auto [tx, rx] = bounded_channel<int>(1);
  std::stop_source stop;
  std::atomic<int> cancelled{0};
  std::jthread consumer([&, &rx = rx] {
    try {
      (void)rx.recv(stop.get_token());
    } catch (const Cancelled&) {
      ++cancelled;
    }
    std::vector<int> out;
    try {
      (void)rx.recv_many(out, 4, stop.get_token());
    } catch (const Cancelled&) {
      ++cancelled;
    }
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  stop.request_stop();
  consumer.join();
  EXPECT_EQ(cancelled.load(), 2);
  // A queued item is still delivered to a stopped receiver: no wait needed.
  ASSERT_TRUE(tx.send(1).has_value());
  EXPECT_EQ(rx.recv(stop.get_token()), 1);
}

TEST(ChannelTest, ReceiverGoingAwayDropsQueuedItems) {
  auto [tx, rx] = unbounded_channel<std::shared_ptr<int>>();
  auto item = std::make_shared<int>(1);
  ASSERT_TRUE(tx.send(item).has_value());
  EXPECT_EQ(item.use_count(), 2);
  { auto gone = std::move(rx); }
  EXPECT_EQ(item.use_count(), 1);
}

TEST(ChannelTest, ManyProducersThroughASmallChannelLoseNothingAndKeepTheirOrder) {
  constexpr int kProducers = 4;
  constexpr int kItems = 2000;
  auto [tx, rx] = bounded_channel<std::pair<int, int>>(2);
  std::vector<std::jthread> producers;
  for (int p = 0; p < kProducers; ++p)
    producers.emplace_back([p, tx = tx]() mutable {
      for (int i = 0; i < kItems; ++i) ASSERT_TRUE(tx.send({p, i}).has_value());
    });
  { auto gone = std::move(tx); }
  // Alternate single and batched receives until every producer has left.
  std::vector<int> next(kProducers, 0);
  std::vector<std::pair<int, int>> batch;
  bool use_many = false;
  for (;;) {
    batch.clear();
    if (use_many) {
      if (rx.recv_many(batch, 3) == 0) break;
    } else {
      auto item = rx.recv();
      if (!item) break;
      batch.push_back(*item);
    }
    use_many = !use_many;
    for (auto [p, i] : batch) {
      ASSERT_EQ(i, next[p]) << "producer " << p;
      ++next[p];
    }
  }
  for (int p = 0; p < kProducers; ++p) EXPECT_EQ(next[p], kItems);
}

}  // namespace
}  // namespace rt
