#include "rt/task_set.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "rt/cancelled.h"
#include "rt/eventually.h"
#include "rt/semaphore.h"
#include "rt/shutdown_flag.h"

namespace rt {
namespace {

using rt::testing::eventually;

TEST(TaskSetTest, EmptySetHasNothingToJoin) {
  TaskSet<int> set;
  EXPECT_TRUE(set.empty());
  EXPECT_FALSE(set.join_next().has_value());
  EXPECT_FALSE(set.try_join_next().has_value());
}

TEST(TaskSetTest, ResultsComeInTheOrderTasksFinish) {
  TaskSet<int> set;
  auto gates = std::make_shared<std::vector<ShutdownFlag>>(3);
  for (int i = 0; i < 3; ++i)
    set.spawn([gates, i] {
      (*gates)[i].wait({});
      return i;
    });
  EXPECT_EQ(set.size(), 3u);
  EXPECT_FALSE(set.try_join_next().has_value());  // nothing has finished
  for (int i : {2, 0, 1}) {
    (*gates)[i].set();
    auto r = set.join_next();
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->value(), i);
  }
  EXPECT_TRUE(set.empty());
  EXPECT_FALSE(set.join_next().has_value());
}

TEST(TaskSetTest, TryJoinNextTakesOnlyFinishedTasks) {
  TaskSet<int> set;
  ShutdownFlag hold;
  set.spawn([] { return 1; });
  set.spawn([&hold] {
    hold.wait({});
    return 2;
  });
  std::optional<TaskSet<int>::Result> got;
  ASSERT_TRUE(eventually([&] { return (got = set.try_join_next()).has_value(); }));
  EXPECT_EQ(got->value(), 1);
  EXPECT_EQ(set.size(), 1u);
  EXPECT_FALSE(set.try_join_next().has_value());
  hold.set();
  EXPECT_EQ(set.join_next()->value(), 2);
}

TEST(TaskSetTest, RecordsValuesPanicsAndCancellations) {
  TaskSet<int> set;
  ShutdownFlag never;
  TaskId ok = set.spawn([] { return 7; });
  TaskId with_message = set.spawn([]() -> int { throw std::runtime_error("bad batch"); });
  TaskId without_message = set.spawn([]() -> int { throw 3; });
  TaskId stopped = set.spawn([&never](std::stop_token st) {
    never.wait(st);
    return 0;
  });
  // Let the first three finish before aborting, so only the waiter is cancelled.
  std::vector<TaskSet<int>::Result> results;
  for (int i = 0; i < 3; ++i) results.push_back(*set.join_next());
  set.abort_all();
  results.push_back(*set.join_next());
  EXPECT_TRUE(set.empty());

  std::set<std::string> texts;
  int values = 0;
  for (auto& r : results) {
    if (r) {
      EXPECT_EQ(*r, 7);
      ++values;
    } else {
      texts.insert(r.error().text());
    }
  }
  (void)ok;
  EXPECT_EQ(values, 1);
  EXPECT_EQ(texts, (std::set<std::string>{
                       "task " + std::to_string(with_message) + " panicked with message \"bad batch\"",
                       "task " + std::to_string(without_message) + " panicked",
                       "task " + std::to_string(stopped) + " was cancelled",
                   }));
}

TEST(TaskSetTest, JoinAllCollectsEverything) {
  TaskSet<int> set;
  for (int i = 0; i < 10; ++i) set.spawn([i] { return i; });
  auto all = set.join_all();
  ASSERT_EQ(all.size(), 10u);
  int sum = 0;
  for (auto& r : all) sum += r.value();
  EXPECT_EQ(sum, 45);
  EXPECT_TRUE(set.empty());
}

TEST(TaskSetTest, JoinNextThrowsCancelledWhenTheJoinerIsStopped) {
  TaskSet<void> set;
  ShutdownFlag hold;
  set.spawn([&hold] { hold.wait({}); });
  std::stop_source stop;
  std::jthread stopper([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    stop.request_stop();
  });
  EXPECT_THROW((void)set.join_next(stop.get_token()), Cancelled);
  EXPECT_EQ(set.size(), 1u);  // the task is still in the set
  hold.set();
  EXPECT_TRUE(set.join_next()->has_value());
}

TEST(TaskSetTest, DestroyingTheSetAbortsAndWaitsForEveryTask) {
  ShutdownFlag never;
  std::atomic<int> ended{0};
  {
    TaskSet<void> set;
    for (int i = 0; i < 4; ++i)
      set.spawn([&](std::stop_token st) {
        struct Mark {
          std::atomic<int>& n;
          ~Mark() { ++n; }
        } mark{ended};
        never.wait(st);
      });
  }
  EXPECT_EQ(ended.load(), 4);
}

// A writer's permit is back in the semaphore by the time its result is
// collected, so the collector can take a free slot at once.
TEST(TaskSetTest, PermitOfAFinishedTaskIsBackWhenItsResultIsCollected) {
  Semaphore slots(2);
  TaskSet<int> set;
  for (int round = 0; round < 50; ++round) {
    auto permit = slots.try_acquire(1);
    ASSERT_TRUE(permit.has_value());
    set.spawn([p = std::move(*permit), round] { return round; });
    ASSERT_EQ(set.join_next()->value(), round);
    EXPECT_EQ(slots.available_permits(), 2u);
  }
}

TEST(TaskSetTest, ManyTasksAllCollectedOnce) {
  TaskSet<int> set;
  constexpr int kTasks = 200;
  for (int i = 0; i < kTasks; ++i) set.spawn([i] { return i; });
  std::vector<bool> seen(kTasks, false);
  while (auto r = set.join_next()) {
    ASSERT_TRUE(r->has_value());
    EXPECT_FALSE(seen[**r]);
    seen[**r] = true;
  }
  for (bool s : seen) EXPECT_TRUE(s);
}

}  // namespace
}  // namespace rt
