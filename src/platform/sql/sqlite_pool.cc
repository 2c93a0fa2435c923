#include "platform/sql/sqlite_pool.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

namespace platform::sql {
namespace {

constexpr std::string_view kTimedOut = "timed out waiting for connection";

// Pause between failed openings while a building waits: short at first,
// then doubling up to a second.
constexpr std::chrono::milliseconds kFirstRetry{10};
constexpr std::chrono::milliseconds kLongestRetry{1000};

}  // namespace

struct SqlitePool::State {
  struct Idle {
    std::unique_ptr<SqliteConnection> connection;
    Clock::time_point born;
    Clock::time_point since;
  };

  Options options;
  mutable std::mutex mutex;
  std::condition_variable freed;
  std::vector<Idle> idle;
  std::size_t open = 0;  // idle + borrowed + being opened
  std::optional<std::string> last_error;

  Clock::time_point now() const { return options.now ? options.now() : Clock::now(); }

  std::string timed_out() const {
    std::string text(kTimedOut);
    if (last_error) text += ": " + *last_error;
    return text;
  }

  // Opens one connection outside the lock, counting it as open meanwhile.
  // REQUIRES: `lock` holds `mutex` and open < max_size.
  std::expected<std::unique_ptr<SqliteConnection>, std::string> open_one(std::unique_lock<std::mutex>& lock) {
    ++open;
    lock.unlock();
    auto opened = options.open();
    if (!opened && options.on_open_error) options.on_open_error(opened.error().text);
    lock.lock();
    if (opened) return std::move(*opened);
    --open;
    last_error = opened.error().text;
    // The slot is free again for a waiting checkout.
    freed.notify_one();
    return std::unexpected(opened.error().text);
  }

  void maintain() {
    std::unique_lock lock(mutex);
    std::vector<Idle> expired;
    const auto t = now();
    const auto past = [&](const Idle& c) {
      return (options.idle_timeout && t - c.since >= *options.idle_timeout) ||
             (options.max_lifetime && t - c.born >= *options.max_lifetime);
    };
    for (auto it = idle.begin(); it != idle.end();) {
      if (past(*it)) {
        expired.push_back(std::move(*it));
        it = idle.erase(it);
      } else {
        ++it;
      }
    }
    if (!expired.empty()) {
      open -= expired.size();
      lock.unlock();
      expired.clear();  // closes them
      lock.lock();
      freed.notify_all();
    }
    while (idle.size() < options.min_idle && open < options.max_size) {
      auto c = open_one(lock);
      if (!c) break;
      const auto opened_at = now();
      idle.push_back(Idle{std::move(*c), opened_at, opened_at});
      freed.notify_one();
    }
  }
};

// Runs the maintenance every interval until destroyed.
class SqlitePool::Maintainer {
 public:
  Maintainer(std::shared_ptr<State> state, std::chrono::milliseconds interval)
      : thread_([state = std::move(state), interval](std::stop_token stop) {
          std::mutex m;
          std::condition_variable_any wake;
          for (;;) {
            {
              std::unique_lock lock(m);
              wake.wait_for(lock, stop, interval, [] { return false; });
            }
            if (stop.stop_requested()) return;
            state->maintain();
          }
        }) {}

 private:
  std::jthread thread_;
};

std::expected<SqlitePool, std::string> SqlitePool::build(Options options) {
  if (options.max_size == 0) options.max_size = 1;
  auto state = std::make_shared<State>();
  state->options = std::move(options);
  const Options& o = state->options;
  const std::size_t target = std::min(std::max<std::size_t>(o.min_idle, 1), o.max_size);
  const auto deadline = Clock::now() + o.timeout;
  auto retry = kFirstRetry;
  std::unique_lock lock(state->mutex);
  while (state->idle.size() < target) {
    if (o.wait_at_build && Clock::now() >= deadline) return std::unexpected(state->timed_out());
    auto c = state->open_one(lock);
    if (c) {
      const auto t = state->now();
      state->idle.push_back(State::Idle{std::move(*c), t, t});
      continue;
    }
    if (!o.wait_at_build) return std::unexpected(std::move(c.error()));
    const auto left = deadline - Clock::now();
    if (left <= Clock::duration::zero()) return std::unexpected(state->timed_out());
    lock.unlock();
    std::this_thread::sleep_for(std::min<Clock::duration>(retry, left));
    lock.lock();
    retry = std::min(retry * 2, kLongestRetry);
  }
  lock.unlock();
  std::shared_ptr<Maintainer> maintainer;
  if (o.maintenance_interval && o.maintenance_interval->count() > 0) {
    maintainer = std::make_shared<Maintainer>(state, *o.maintenance_interval);
  }
  return SqlitePool(std::move(state), std::move(maintainer));
}

std::expected<PooledConnection, std::string> SqlitePool::get() const {
  const auto deadline = Clock::now() + state_->options.timeout;
  std::unique_lock lock(state_->mutex);
  for (;;) {
    while (!state_->idle.empty()) {
      State::Idle c = std::move(state_->idle.back());
      state_->idle.pop_back();
      if (state_->options.test_on_checkout) {
        lock.unlock();
        auto ok = c.connection->exec("");
        lock.lock();
        if (!ok) {
          state_->last_error = ok.error().text;
          --state_->open;
          continue;
        }
      }
      return PooledConnection(state_, std::move(c.connection), c.born);
    }
    auto wake = deadline;
    if (state_->open < state_->options.max_size) {
      auto opened = state_->open_one(lock);
      if (opened) return PooledConnection(state_, std::move(*opened), state_->now());
      // Try again a little later rather than in a tight loop.
      wake = std::min(deadline, Clock::now() + std::chrono::milliseconds(50));
    }
    if (Clock::now() >= deadline) return std::unexpected(state_->timed_out());
    state_->freed.wait_until(lock, wake);
  }
}

void SqlitePool::maintain() const { state_->maintain(); }

std::size_t SqlitePool::max_size() const { return state_->options.max_size; }

std::size_t SqlitePool::open_connections() const {
  std::lock_guard lock(state_->mutex);
  return state_->open;
}

std::size_t SqlitePool::idle_connections() const {
  std::lock_guard lock(state_->mutex);
  return state_->idle.size();
}

PooledConnection& PooledConnection::operator=(PooledConnection&& other) noexcept {
  if (this != &other) {
    give_back();
    state_ = std::move(other.state_);
    connection_ = std::move(other.connection_);
    born_ = other.born_;
  }
  return *this;
}

PooledConnection::~PooledConnection() { give_back(); }

void PooledConnection::give_back() {
  if (!state_ || !connection_) return;
  {
    std::lock_guard lock(state_->mutex);
    state_->idle.push_back(SqlitePool::State::Idle{std::move(connection_), born_, state_->now()});
  }
  state_->freed.notify_one();
  state_.reset();
}

}  // namespace platform::sql
