#include "rt/task.h"

#include <gtest/gtest.h>

#include <atomic>
#include <expected>
#include <memory>
#include <stdexcept>
#include <string>

#include "rt/cancelled.h"
#include "rt/oneshot.h"
#include "rt/semaphore.h"
#include "rt/shutdown_flag.h"

namespace rt {
namespace {

TEST(TaskTest, JoinGivesTheValue) {
  auto task = spawn([] { return 41 + 1; });
  auto r = task.join();
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(*r, 42);
}

TEST(TaskTest, ErrorsOfTheWorkTravelInTheValue) {
  auto task = spawn([]() -> std::expected<int, std::string> { return std::unexpected("no such account"); });
  auto r = task.join();
  ASSERT_TRUE(r.has_value());
  ASSERT_FALSE(r->has_value());
  EXPECT_EQ(r->error(), "no such account");
}

TEST(TaskTest, VoidTaskAndStopTokenParameter) {
  std::atomic<bool> saw_token{false};
  auto task = spawn([&](std::stop_token st) { saw_token = st.stop_possible(); });
  EXPECT_TRUE(task.join().has_value());
  EXPECT_TRUE(saw_token.load());
}

struct PanicCase {
  const char* name;
  std::function<void()> body;
  std::string expected_suffix;  // after "task N"
};

TEST(TaskTest, EscapedExceptionsBecomePanicTexts) {
  const PanicCase cases[] = {
      {"runtime_error", [] { throw std::runtime_error("disk on fire"); },
       " panicked with message \"disk on fire\""},
      {"escapes", [] { throw std::runtime_error("a \"b\"\\c\nd\te\r\x01"); },
       " panicked with message \"a \\\"b\\\"\\\\c\\nd\\te\\r\\u{1}\""},
      {"empty message", [] { throw std::logic_error(""); }, " panicked with message \"\""},
      {"thrown string", [] { throw std::string("plain text"); }, " panicked with message \"plain text\""},
      {"thrown literal", [] { throw "literal"; }, " panicked with message \"literal\""},
      {"no message", [] { throw 17; }, " panicked"},
  };
  for (const auto& c : cases) {
    auto task = spawn([body = c.body] { body(); });
    auto r = task.join();
    ASSERT_FALSE(r.has_value()) << c.name;
    EXPECT_TRUE(r.error().is_panic()) << c.name;
    EXPECT_EQ(r.error().id(), task.id()) << c.name;
    EXPECT_EQ(r.error().text(), "task " + std::to_string(task.id()) + c.expected_suffix) << c.name;
  }
}

TEST(TaskTest, PanicMessageIsAvailableWithoutTheText) {
  auto with = spawn([] { throw std::runtime_error("payload"); });
  auto without = spawn([] { throw 1.5; });
  EXPECT_EQ(with.join().error().panic_message(), "payload");
  EXPECT_EQ(without.join().error().panic_message(), std::nullopt);
}

TEST(TaskTest, IdsAreDistinctAndIncreasing) {
  auto a = spawn([] {});
  auto b = spawn([] {});
  EXPECT_GT(a.id(), 0u);
  EXPECT_GT(b.id(), a.id());
}

TEST(TaskTest, AbortedTaskIsRecordedAsCancelled) {
  ShutdownFlag never;
  auto task = spawn([&never](std::stop_token st) {
    never.wait(st);
    return 1;
  });
  task.abort();
  auto r = task.join();
  ASSERT_FALSE(r.has_value());
  EXPECT_TRUE(r.error().is_cancelled());
  EXPECT_EQ(r.error().text(), "task " + std::to_string(task.id()) + " was cancelled");
}

TEST(TaskTest, TaskThatEndsNormallyAfterAStopKeepsItsValue) {
  auto task = spawn([](std::stop_token st) {
    while (!st.stop_requested()) std::this_thread::yield();
    return 5;
  });
  task.abort();
  EXPECT_EQ(task.join().value(), 5);
}

TEST(TaskTest, DestroyingAnUnjoinedTaskAbortsItAndWaits) {
  ShutdownFlag never;
  std::atomic<bool> unwound{false};
  {
    auto task = spawn([&](std::stop_token st) {
      struct Mark {
        std::atomic<bool>& flag;
        ~Mark() { flag = true; }
      } mark{unwound};
      never.wait(st);
    });
  }
  EXPECT_TRUE(unwound.load());
}

TEST(TaskTest, WhatTheBodyOwnsIsGivenBackBeforeTheResultIsSeen) {
  Semaphore sem(1);
  auto permit = sem.acquire(1);
  auto task = spawn([p = std::move(*permit)] { return 0; });
  while (!task.is_finished()) std::this_thread::yield();
  EXPECT_EQ(sem.available_permits(), 1u);
  (void)task.join();
}

TEST(TaskTest, JoinThrowsCancelledWhenTheJoinerIsStopped) {
  ShutdownFlag release;
  auto task = spawn([&release] { release.wait({}); });
  std::stop_source stop;
  stop.request_stop();
  EXPECT_THROW((void)task.join(stop.get_token()), Cancelled);
  release.set();
  EXPECT_TRUE(task.join().has_value());
}

TEST(TaskTest, DetachedTaskRunsOn) {
  auto [tx, rx] = oneshot<int>();
  {
    auto task = spawn([tx = std::move(tx)]() mutable { tx.send(3); });
    task.detach();
  }
  EXPECT_EQ(rx.recv(), 3);
}

}  // namespace
}  // namespace rt
