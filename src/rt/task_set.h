// A set of tasks whose results are collected in the order they finish.
//
// Each spawned task runs on its own std::jthread with that thread's stop
// token; its result is a value or a JoinError (panicked or cancelled, see
// rt/join_error.h). Errors of the work itself travel in the value
// (T = std::expected<V, E>). A task's body is destroyed before its result is
// published, so what it owned (a permit, a channel end) is back by the time
// the result can be collected.
//
// Aborting (abort_all, shutdown, destruction) requests a stop on each task;
// a task notices at its next wait (rt::Cancelled) or when it tests its
// token. Destruction aborts every task and then waits for every thread to
// end: a TaskSet never leaves threads behind.
//
// REQUIRES: one owner thread calls spawn/join/abort/size (the tasks
// themselves run elsewhere). Task bodies own what they use or share it
// through shared_ptr: they outlive the call that spawned them.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <system_error>
#include <thread>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "rt/cancelled.h"
#include "rt/join_error.h"
#include "rt/notifier.h"
#include "rt/task_body.h"

namespace rt {

template <class T>
class TaskSet {
 public:
  using Result = std::expected<T, JoinError>;

  TaskSet() : state_(std::make_shared<State>()) {}
  TaskSet(TaskSet&&) noexcept = default;
  TaskSet& operator=(TaskSet&& other) noexcept {
    if (this != &other) {
      shutdown();
      state_ = std::move(other.state_);
      threads_ = std::move(other.threads_);
    }
    return *this;
  }
  TaskSet(const TaskSet&) = delete;
  TaskSet& operator=(const TaskSet&) = delete;
  ~TaskSet() { shutdown(); }

  // Starts `body` as a new task of the set; returns its id. `body` is called
  // with the task's std::stop_token when it takes one, else with nothing,
  // and must return T. A thread that cannot be started gives a task that
  // panicked with the system's message.
  template <class F>
  TaskId spawn(F&& body) {
    using Body = std::decay_t<F>;
    static_assert(std::is_same_v<detail::TaskValue<Body>, T>, "the task body must return the set's T");
    TaskId id = detail::next_task_id();
    std::jthread thread;
    try {
      thread = std::jthread([state = state_, id, body = Body(std::forward<F>(body))](std::stop_token st) mutable {
        Result result = detail::run_task_body<T>(std::move(body), st, id);
        state->publish(id, std::move(result));
      });
    } catch (const std::system_error& e) {
      state_->publish(id, std::unexpected(JoinError::panicked(id, std::string(e.what()))));
    }
    threads_.emplace(id, std::move(thread));
    return id;
  }

  // The result of the next task to finish, waiting for one; nullopt when the
  // set is empty. Throws rt::Cancelled when `st` fires while waiting (the
  // tasks keep running).
  std::optional<Result> join_next(std::stop_token st = {}) {
    if (threads_.empty()) return std::nullopt;
    std::unique_lock lock(state_->mutex);
    if (!state_->cv.wait(lock, st, [&] { return !state_->finished.empty(); })) throw Cancelled{};
    return take_front(lock);
  }

  // The result of a task that has already finished; nullopt when none has.
  std::optional<Result> try_join_next() {
    std::unique_lock lock(state_->mutex);
    if (state_->finished.empty()) return std::nullopt;
    return take_front(lock);
  }

  // Every remaining result, in the order the tasks finish.
  // Throws rt::Cancelled when `st` fires while waiting.
  std::vector<Result> join_all(std::stop_token st = {}) {
    std::vector<Result> out;
    while (auto r = join_next(st)) out.push_back(std::move(*r));
    return out;
  }

  // Requests a stop on every task of the set; does not wait.
  void abort_all() {
    for (auto& [id, thread] : threads_) thread.request_stop();
  }

  // Aborts every task, waits for all of them to end and drops their results.
  void shutdown() {
    if (!state_) return;
    abort_all();
    for (auto& [id, thread] : threads_)
      if (thread.joinable()) thread.join();
    threads_.clear();
    std::deque<std::pair<TaskId, Result>> dropped;
    {
      std::lock_guard lock(state_->mutex);
      dropped.swap(state_->finished);
    }
  }

  // Tasks not yet collected (running, or finished and waiting in the set).
  std::size_t size() const { return threads_.size(); }
  bool empty() const { return threads_.empty(); }

  // Bumps `notifier` whenever a task of the set finishes.
  Subscription subscribe(Notifier& notifier) const {
    return NotifyList::subscribe(std::shared_ptr<NotifyList>(state_, &state_->notify), notifier);
  }

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable_any cv;
    std::deque<std::pair<TaskId, Result>> finished;
    NotifyList notify;

    void publish(TaskId id, Result result) {
      {
        std::lock_guard lock(mutex);
        finished.emplace_back(id, std::move(result));
      }
      cv.notify_all();
      notify.notify_all();
    }
  };

  Result take_front(std::unique_lock<std::mutex>& lock) {
    auto [id, result] = std::move(state_->finished.front());
    state_->finished.pop_front();
    lock.unlock();
    // The task has published its result; its thread is at its very end.
    auto node = threads_.extract(id);
    if (!node.empty() && node.mapped().joinable()) node.mapped().join();
    return std::move(result);
  }

  std::shared_ptr<State> state_;
  std::unordered_map<TaskId, std::jthread> threads_;
};

}  // namespace rt
