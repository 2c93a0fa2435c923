// The two executors of the account pass and of finalize: run_with_slots
// starts one task per item, each holding one permit of a semaphore;
// run_bounded keeps at most a fixed number of tasks in flight. Both start
// items in order, stop starting once an error is recorded or a shutdown was
// requested, and drain the tasks already running.
//
// Results of the tasks:
//   success                      nothing
//   RunError::Interrupted        no further start; Interrupted at the end
//                                unless an error is recorded
//   any other RunError           the first is recorded and every other task
//                                is aborted; later ones are dropped
//   a panic                      as an error: RunError::Worker with the
//                                task set's description
//   cancelled (by the abort)     nothing
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <utility>
#include <vector>

#include "migrate/orchestrator/run_error.h"
#include "migrate/orchestrator/shutdown_flag.h"
#include "rt/cancelled.h"
#include "rt/notifier.h"
#include "rt/semaphore.h"
#include "rt/task_set.h"

namespace migrate::orchestrator::executor {

using TaskResult = std::expected<void, RunError>;

// The result of waiting for the next finished task: none when no task was
// left or the task was cancelled; the task's own result when it finished;
// RunError::Worker with the join failure's text when it ended abnormally.
std::optional<TaskResult> worker_result(std::optional<std::expected<TaskResult, rt::JoinError>> joined);

// The recorded outcome of an executor's tasks.
class Outcome {
 public:
  // Applies one task result; true when the other tasks must be aborted.
  bool apply(std::expected<TaskResult, rt::JoinError> result);
  bool stopped() const { return stop_ || error_.has_value(); }
  void stop() { stop_ = true; }
  TaskResult finish();

 private:
  std::optional<RunError> error_;
  bool stop_ = false;
};

template <class Item>
using SlotTaskFn = std::function<TaskResult(Item, rt::Permit, std::stop_token)>;
template <class Item>
using TaskFn = std::function<TaskResult(Item, std::stop_token)>;

// REQUIRES: `make` and what it captures outlive the call's tasks (they are
// copied into each task).
template <class Item>
TaskResult run_with_slots(std::vector<Item> items, rt::Semaphore& slots, const ShutdownFlag& shutdown,
                          SlotTaskFn<Item> make, std::stop_token st) {
  rt::TaskSet<TaskResult> set;
  Outcome outcome;
  std::size_t next = 0;
  auto apply = [&](auto result) {
    if (outcome.apply(std::move(result))) set.abort_all();
  };
  {
    // Wakes the wait for a permit when one comes back or a task ends.
    rt::Notifier notifier;
    auto on_slots = slots.subscribe(notifier);
    auto on_tasks = set.subscribe(notifier);
    while (true) {
      const std::uint64_t seen = notifier.epoch();
      // Results of tasks that have already ended are applied first, so that a
      // failure stops further starts as soon as it is known.
      while (auto done = set.try_join_next()) apply(std::move(*done));
      if (outcome.stopped() || next >= items.size()) break;
      if (shutdown.is_requested()) {
        outcome.stop();
        break;
      }
      auto permit = slots.try_acquire(1);
      if (!permit && permit.error() == rt::SemaphoreError::NoPermits) {
        notifier.wait(seen, st);
        continue;
      }
      if (!permit) {
        outcome.stop();  // the semaphore was closed
        break;
      }
      set.spawn([item = std::move(items[next]), permit = std::move(*permit), make](
                    std::stop_token task_st) mutable -> TaskResult {
        return make(std::move(item), std::move(permit), task_st);
      });
      ++next;
    }
  }
  while (auto done = set.join_next(st)) apply(std::move(*done));
  return outcome.finish();
}

template <class Item>
TaskResult run_bounded(std::vector<Item> items, std::size_t limit, const ShutdownFlag& shutdown,
                       TaskFn<Item> make, std::stop_token st) {
  const std::size_t bound = limit == 0 ? 1 : limit;
  rt::TaskSet<TaskResult> set;
  Outcome outcome;
  std::size_t next = 0;
  auto apply = [&](auto result) {
    if (outcome.apply(std::move(result))) set.abort_all();
  };
  while (true) {
    while (auto done = set.try_join_next()) apply(std::move(*done));
    if (outcome.stopped() || next >= items.size()) break;
    if (set.size() < bound) {
      if (shutdown.is_requested()) {
        outcome.stop();
        break;
      }
      set.spawn([item = std::move(items[next]), make](std::stop_token task_st) mutable -> TaskResult {
        return make(std::move(item), task_st);
      });
      ++next;
      continue;
    }
    if (auto done = set.join_next(st)) apply(std::move(*done));
  }
  while (auto done = set.join_next(st)) apply(std::move(*done));
  return outcome.finish();
}

}  // namespace migrate::orchestrator::executor
