// Tasks: work on a thread of its own whose ending is recorded.
//
// rt::spawn(body) starts `body` on a std::jthread and returns a Task<T>
// handle; join() waits for the result: the body's value, or a JoinError
// when it panicked (an exception escaped it) or was cancelled (it was
// stopped and a wait threw rt::Cancelled). See rt/join_error.h for the
// failure texts and rt/task_set.h (included here) for sets of tasks.
//
// Aborting is abort(), a stop request on the task's thread; the task sees it
// at its next wait or when it tests its token. Destroying a Task that was
// neither joined nor detached aborts it and waits for its thread to end.
// detach() lets the task run on unobserved (for tasks that live as long as
// the process, such as a signal watcher).
//
// REQUIRES: one owner thread uses a Task handle. The body owns what it uses
// or shares it through shared_ptr.
#pragma once

#include <condition_variable>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <system_error>
#include <thread>
#include <type_traits>
#include <utility>

#include "rt/cancelled.h"
#include "rt/join_error.h"
#include "rt/notifier.h"
#include "rt/task_body.h"
#include "rt/task_set.h"

namespace rt {

template <class T>
class Task {
 public:
  using Result = std::expected<T, JoinError>;

  Task() = default;
  Task(Task&&) noexcept = default;
  Task& operator=(Task&& other) noexcept {
    if (this != &other) {
      end_thread();
      state_ = std::move(other.state_);
      thread_ = std::move(other.thread_);
      id_ = other.id_;
    }
    return *this;
  }
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;
  ~Task() { end_thread(); }

  TaskId id() const { return id_; }

  // Requests a stop; does not wait.
  void abort() { thread_.request_stop(); }

  // True once the task has a result.
  bool is_finished() const {
    if (!state_) return false;
    std::lock_guard lock(state_->mutex);
    return state_->result.has_value();
  }

  // Waits for the task to end and returns its result. Throws rt::Cancelled
  // when `st` fires while waiting (the task keeps running).
  // REQUIRES: a Task made by rt::spawn; called at most once, not after
  // detach().
  Result join(std::stop_token st = {}) {
    std::unique_lock lock(state_->mutex);
    if (!state_->cv.wait(lock, st, [&] { return state_->result.has_value(); })) throw Cancelled{};
    Result result = std::move(*state_->result);
    state_->result.reset();
    lock.unlock();
    if (thread_.joinable()) thread_.join();
    return result;
  }

  // Lets the task run on without this handle; its result is dropped.
  void detach() {
    if (thread_.joinable()) thread_.detach();
  }

  // Bumps `notifier` when the task finishes.
  Subscription subscribe(Notifier& notifier) const {
    return NotifyList::subscribe(std::shared_ptr<NotifyList>(state_, &state_->notify), notifier);
  }

 private:
  template <class F>
  friend Task<detail::TaskValue<std::decay_t<F>>> spawn(F&& body);

  struct State {
    std::mutex mutex;
    std::condition_variable_any cv;
    std::optional<Result> result;
    NotifyList notify;

    void publish(Result r) {
      {
        std::lock_guard lock(mutex);
        result.emplace(std::move(r));
      }
      cv.notify_all();
      notify.notify_all();
    }
  };

  void end_thread() {
    if (thread_.joinable()) {
      thread_.request_stop();
      thread_.join();
    }
  }

  std::shared_ptr<State> state_;
  std::jthread thread_;
  TaskId id_ = 0;
};

// Starts `body` as a task. `body` is called with the task's std::stop_token
// when it takes one, else with nothing; its return type is the task's T.
// A thread that cannot be started gives a task that panicked with the
// system's message.
template <class F>
Task<detail::TaskValue<std::decay_t<F>>> spawn(F&& body) {
  using Body = std::decay_t<F>;
  using T = detail::TaskValue<Body>;
  Task<T> task;
  task.state_ = std::make_shared<typename Task<T>::State>();
  task.id_ = detail::next_task_id();
  try {
    task.thread_ = std::jthread(
        [state = task.state_, id = task.id_, body = Body(std::forward<F>(body))](std::stop_token st) mutable {
          state->publish(detail::run_task_body<T>(std::move(body), st, id));
        });
  } catch (const std::system_error& e) {
    task.state_->publish(std::unexpected(JoinError::panicked(task.id_, std::string(e.what()))));
  }
  return task;
}

}  // namespace rt
