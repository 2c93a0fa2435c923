#include "platform/sql/sqlite_pool.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <vector>

namespace platform::sql {

struct SqlitePool::State {
  Options options;
  mutable std::mutex mutex;
  std::condition_variable freed;
  std::vector<std::unique_ptr<SqliteConnection>> idle;
  std::size_t open = 0;  // idle + borrowed + being opened
  std::optional<std::string> last_error;
};

std::expected<SqlitePool, std::string> SqlitePool::build(Options options) {
  if (options.max_size == 0) options.max_size = 1;
  auto state = std::make_shared<State>();
  state->options = std::move(options);
  auto first = state->options.open();
  if (!first) return std::unexpected(first.error().text);
  state->idle.push_back(std::move(*first));
  state->open = 1;
  return SqlitePool(std::move(state));
}

std::expected<PooledConnection, std::string> SqlitePool::get() const {
  const auto deadline = std::chrono::steady_clock::now() + state_->options.timeout;
  std::unique_lock lock(state_->mutex);
  for (;;) {
    while (!state_->idle.empty()) {
      std::unique_ptr<SqliteConnection> c = std::move(state_->idle.back());
      state_->idle.pop_back();
      if (state_->options.test_on_checkout) {
        lock.unlock();
        auto ok = c->exec("");
        lock.lock();
        if (!ok) {
          state_->last_error = ok.error().text;
          --state_->open;
          continue;
        }
      }
      return PooledConnection(state_, std::move(c));
    }
    auto wake = deadline;
    if (state_->open < state_->options.max_size) {
      ++state_->open;
      lock.unlock();
      auto opened = state_->options.open();
      lock.lock();
      if (opened) return PooledConnection(state_, std::move(*opened));
      --state_->open;
      state_->last_error = opened.error().text;
      // Try again a little later rather than in a tight loop.
      wake = std::min(deadline, std::chrono::steady_clock::now() + std::chrono::milliseconds(50));
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      std::string text = "timed out waiting for connection";
      if (state_->last_error) text += ": " + *state_->last_error;
      return std::unexpected(std::move(text));
    }
    state_->freed.wait_until(lock, wake);
  }
}

std::size_t SqlitePool::max_size() const { return state_->options.max_size; }

std::size_t SqlitePool::open_connections() const {
  std::lock_guard lock(state_->mutex);
  return state_->open;
}

PooledConnection& PooledConnection::operator=(PooledConnection&& other) noexcept {
  if (this != &other) {
    give_back();
    state_ = std::move(other.state_);
    connection_ = std::move(other.connection_);
  }
  return *this;
}

PooledConnection::~PooledConnection() { give_back(); }

void PooledConnection::give_back() {
  if (!state_ || !connection_) return;
  {
    std::lock_guard lock(state_->mutex);
    state_->idle.push_back(std::move(connection_));
  }
  state_->freed.notify_one();
  state_.reset();
}

}  // namespace platform::sql
