// One queued operation of the state database writer: a closure that runs the
// operation's statements on the writer's connection, its result slot, and
// the one-shot reply to the caller.
//
// The writer calls execute() inside the job's savepoint, then complete()
// with the outcome of the whole batch once it has committed (or failed). A
// job destroyed without complete() drops its reply sender; the caller then
// sees "state database writer has stopped".
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "rt/channel.h"
#include "rt/oneshot.h"
#include "state/sqlite/connection.h"
#include "state/sqlite/result.h"

namespace state::sqlite {

class StateJob {
 public:
  virtual ~StateJob() = default;
  // Runs the operation; true when its outcome is a success.
  virtual bool execute(Connection& conn) = 0;
  // Sends the reply: the job's own outcome after a successful batch, a copy
  // of the batch's error otherwise. A receiver that is gone is ignored.
  virtual void complete(const Result<void>& batch) = 0;
};

using JobPtr = std::unique_ptr<StateJob>;
using JobSender = rt::Sender<JobPtr>;
using JobReceiver = rt::Receiver<JobPtr>;

template <class T>
class TypedJob final : public StateJob {
 public:
  using Fn = std::move_only_function<Result<T>(Connection&)>;
  TypedJob(Fn fn, rt::OneShotSender<Result<T>> reply) : fn_(std::move(fn)), reply_(std::move(reply)) {}

  bool execute(Connection& conn) override {
    Fn fn = std::move(fn_);
    result_.emplace(fn(conn));
    return result_->has_value();
  }

  void complete(const Result<void>& batch) override {
    if (!batch) {
      reply_.send(std::unexpected(batch.error()));
    } else if (result_) {
      reply_.send(std::move(*result_));
    } else {
      reply_.send(std::unexpected(StateError::writer_stopped()));
    }
  }

 private:
  Fn fn_;
  std::optional<Result<T>> result_;
  rt::OneShotSender<Result<T>> reply_;
};

// Queues `job` without blocking; gives it back when the writer is gone.
std::optional<JobPtr> send_job(JobSender& sender, JobPtr job);

// The awaitable reply of one operation. The job is already queued when this
// exists; waiting is optional (a job that nobody waits for still runs).
template <class T>
class Reply {
 public:
  explicit Reply(rt::OneShotReceiver<Result<T>> receiver) : receiver_(std::move(receiver)) {}
  explicit Reply(StateError immediate) : immediate_(std::move(immediate)) {}

  // Waits, without a time-out, for the writer's answer. A reply channel closed
  // without an answer gives "state database writer has stopped". Throws
  // rt::Cancelled when `st` fires.
  Result<T> await_reply(std::stop_token st = {}) {
    if (immediate_) return std::unexpected(std::move(*immediate_));
    auto value = receiver_->recv(st);
    if (!value) return std::unexpected(StateError::writer_stopped());
    return std::move(*value);
  }

 private:
  std::optional<rt::OneShotReceiver<Result<T>>> receiver_;
  std::optional<StateError> immediate_;
};

}  // namespace state::sqlite
