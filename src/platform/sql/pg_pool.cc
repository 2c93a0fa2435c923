#include "platform/sql/pg_pool.h"

#include <sched.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace platform::sql {

struct PgPool::State {
  std::size_t max_size;
  Creator create;
  Recycler recycle;

  mutable std::mutex mutex;
  std::condition_variable slot_freed;
  std::deque<std::unique_ptr<PgConnection>> idle;  // front: idle longest
  std::size_t lent = 0;                            // slots taken by gets and holders
  std::size_t open = 0;                            // sessions open, idle or lent

  // Gives a slot up; with `connection`, the session goes to the back of the
  // idle queue, otherwise it was closed (or never opened) and `closed` tells
  // whether it counted towards the size.
  void free_slot(std::unique_ptr<PgConnection> connection, bool closed) {
    {
      std::lock_guard lock(mutex);
      --lent;
      if (connection) {
        idle.push_back(std::move(connection));
      } else if (closed) {
        --open;
      }
    }
    slot_freed.notify_one();
  }
};

bool PgPool::basic_recycle(PgConnection& connection) {
  if (connection.poll_deferred_rollback() == 1) return false;
  if (connection.is_closed()) return false;
  return connection.poll_deferred_rollback() != 1;
}

std::size_t PgPool::default_max_size(std::optional<unsigned> cpus) {
  if (!cpus || *cpus < 4) return 16;
  return std::min<std::size_t>(std::size_t{4} * *cpus, 32);
}

std::size_t PgPool::default_max_size() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof(set), &set) != 0) return default_max_size(std::nullopt);
  return default_max_size(static_cast<unsigned>(CPU_COUNT(&set)));
}

PgPool::PgPool(Options options) : state_(std::make_shared<State>()) {
  state_->max_size = options.max_size;
  state_->create = std::move(options.create);
  state_->recycle = options.recycle ? std::move(options.recycle) : Recycler(&PgPool::basic_recycle);
}

std::expected<PgPooledConnection, PgError> PgPool::get() const {
  State& s = *state_;
  std::unique_lock lock(s.mutex);
  s.slot_freed.wait(lock, [&] { return s.lent < s.max_size; });
  ++s.lent;
  while (!s.idle.empty()) {
    std::unique_ptr<PgConnection> candidate = std::move(s.idle.front());
    s.idle.pop_front();
    lock.unlock();
    if (s.recycle(*candidate)) return PgPooledConnection(state_, std::move(candidate));
    candidate.reset();  // closes the refused session
    lock.lock();
    --s.open;
  }
  lock.unlock();
  auto opened = s.create();
  if (!opened) {
    s.free_slot(nullptr, false);
    return std::unexpected(std::move(opened.error()));
  }
  {
    std::lock_guard relock(s.mutex);
    ++s.open;
  }
  return PgPooledConnection(state_, std::make_unique<PgConnection>(std::move(*opened)));
}

std::size_t PgPool::max_size() const { return state_->max_size; }

std::size_t PgPool::size() const {
  std::lock_guard lock(state_->mutex);
  return state_->open;
}

std::size_t PgPool::idle() const {
  std::lock_guard lock(state_->mutex);
  return state_->idle.size();
}

PgPooledConnection& PgPooledConnection::operator=(PgPooledConnection&& other) noexcept {
  if (this != &other) {
    release();
    pool_ = std::move(other.pool_);
    connection_ = std::move(other.connection_);
    state_ = other.state_;
  }
  return *this;
}

PgPooledConnection::~PgPooledConnection() { release(); }

std::expected<void, PgError> PgPooledConnection::finish(const std::expected<PgResult, PgError>& outcome) {
  if (outcome) {
    state_ = PgTransactionState::Idle;
    return {};
  }
  state_ = PgTransactionState::Broken;
  return std::unexpected(outcome.error());
}

void PgPooledConnection::release() {
  if (!pool_ || !connection_) return;
  if (state_ == PgTransactionState::Open) {
    state_ = connection_->start_deferred_rollback() ? PgTransactionState::Idle : PgTransactionState::Broken;
  }
  std::shared_ptr<PgPool::State> pool = std::move(pool_);
  if (state_ == PgTransactionState::Broken) {
    connection_.reset();  // closes the session
    pool->free_slot(nullptr, true);
  } else {
    pool->free_slot(std::move(connection_), false);
  }
}

}  // namespace platform::sql
