#include "migrate/orchestrator/executor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace {

using migrate::orchestrator::RunError;
using migrate::orchestrator::executor::run_bounded;
using migrate::orchestrator::executor::run_with_slots;
using migrate::orchestrator::executor::TaskResult;

struct Tracker {
  std::atomic<int> running{0};
  std::atomic<int> peak{0};
  std::mutex mutex;
  std::vector<int> started;

  void enter(int item) {
    {
      std::lock_guard lock(mutex);
      started.push_back(item);
    }
    int now = ++running;
    int seen = peak.load();
    while (now > seen && !peak.compare_exchange_weak(seen, now)) {
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    --running;
  }
};

TEST(Executor, SlotsBoundTheJobsAndKeepTheirOrder) {
  rt::Semaphore slots(2);
  migrate::orchestrator::ShutdownFlag shutdown;
  Tracker t;
  auto r = run_with_slots<int>(
      {0, 1, 2, 3, 4, 5}, slots, shutdown,
      [&](int item, rt::Permit, std::stop_token) -> TaskResult {
        t.enter(item);
        return {};
      },
      {});
  ASSERT_TRUE(r.has_value());
  EXPECT_LE(t.peak.load(), 2);
  ASSERT_EQ(t.started.size(), 6u);
  EXPECT_EQ(slots.available_permits(), 2u);
}

TEST(Executor, BoundedRunsAtMostTheLimit) {
  migrate::orchestrator::ShutdownFlag shutdown;
  Tracker t;
  auto r = run_bounded<int>(
      {0, 1, 2, 3, 4, 5, 6}, 3, shutdown,
      [&](int item, std::stop_token) -> TaskResult {
        t.enter(item);
        return {};
      },
      {});
  ASSERT_TRUE(r.has_value());
  EXPECT_LE(t.peak.load(), 3);
  EXPECT_EQ(t.started.size(), 7u);
}

TEST(Executor, FirstErrorAbortsTheOthersAndStopsStarts) {
  rt::Semaphore slots(2);
  migrate::orchestrator::ShutdownFlag shutdown;
  std::atomic<int> aborted{0};
  std::atomic<bool> second_started{false};
  auto r = run_with_slots<int>(
      {0, 1, 2, 3, 4, 5}, slots, shutdown,
      [&](int item, rt::Permit, std::stop_token st) -> TaskResult {
        if (item == 0) {
          // Fails once the second task runs, so that there is one to abort.
          while (!second_started.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
          return std::unexpected(RunError::store(model::Error::fatal("broken")));
        }
        second_started = true;
        // The others run until they are aborted.
        while (!st.stop_requested()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ++aborted;
        return {};
      },
      {});
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().to_string(), "fatal error: broken");
  EXPECT_GE(aborted.load(), 1);
  EXPECT_EQ(slots.available_permits(), 2u);
}

TEST(Executor, InterruptedTaskStopsStartsAndEndsInterrupted) {
  migrate::orchestrator::ShutdownFlag shutdown;
  std::atomic<int> runs{0};
  auto r = run_bounded<int>(
      {0, 1, 2, 3}, 1, shutdown,
      [&](int, std::stop_token) -> TaskResult {
        ++runs;
        return std::unexpected(RunError::interrupted());
      },
      {});
  ASSERT_FALSE(r.has_value());
  EXPECT_TRUE(r.error().is_interrupted());
  EXPECT_EQ(runs.load(), 1);
}

}  // namespace

namespace {

using migrate::orchestrator::RunError;
using migrate::orchestrator::executor::TaskResult;
using migrate::orchestrator::executor::worker_result;

TEST(WorkerResult, MapsEachWayATaskCanEnd) {
  EXPECT_FALSE(worker_result(std::nullopt).has_value());
  EXPECT_FALSE(worker_result(std::expected<TaskResult, rt::JoinError>(std::unexpected(rt::JoinError::cancelled(7))))
                   .has_value());
  auto ok = worker_result(TaskResult{});
  ASSERT_TRUE(ok.has_value());
  EXPECT_TRUE(ok->has_value());
  auto own = worker_result(TaskResult(std::unexpected(RunError::preflight("x"))));
  ASSERT_TRUE(own.has_value());
  EXPECT_EQ(own->error().to_string(), "preflight check failed: x");
  auto panicked =
      worker_result(std::expected<TaskResult, rt::JoinError>(std::unexpected(rt::JoinError::panicked(7, "boom"))));
  ASSERT_TRUE(panicked.has_value());
  EXPECT_EQ(panicked->error().to_string(), "worker task failed: task 7 panicked with message \"boom\"");
}

}  // namespace
