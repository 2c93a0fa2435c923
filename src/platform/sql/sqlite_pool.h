// SqlitePool: a bounded pool of SQLite connections. Connections are opened
// on demand up to `max_size`, each set up once by the open function, and
// given back when the borrowing handle goes away. A checkout waits at most
// `timeout` for a free slot; when it times out the text is "timed out
// waiting for connection", followed by ": " and the last error met while
// opening a connection, when there was one.
//
// Optional upkeep (all off by default):
// - `min_idle`: the pool opens that many connections when it is built and
//   the maintenance reopens idle connections up to it (never beyond
//   `max_size` in all).
// - `wait_at_build`: the building retries failed openings until `timeout`
//   has passed, then fails with the checkout's time-out text; otherwise the
//   first failed opening fails the building at once with its own text.
// - `idle_timeout` / `max_lifetime`: the maintenance closes idle connections
//   that have been idle that long or were opened that long ago.
// - `maintenance_interval`: a thread of the pool runs the maintenance at
//   that interval while any SqlitePool handle of the pool exists.
//
// Thread-safe. Handles keep the pool's state alive, so borrowed connections
// may outlive every SqlitePool handle (the maintenance stops with the last
// handle).
#pragma once

#include <chrono>
#include <cstddef>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/sql/sqlite_connection.h"

namespace platform::sql {

class PooledConnection;

class SqlitePool {
 public:
  using Opener = std::function<std::expected<std::unique_ptr<SqliteConnection>, SqliteError>()>;
  using Clock = std::chrono::steady_clock;

  struct Options {
    std::size_t max_size = 10;
    std::chrono::milliseconds timeout{30000};
    // Opens and sets up one new connection.
    Opener open;
    // Whether a connection is checked with a trivial statement when it is
    // taken from the pool (a broken one is dropped and replaced).
    bool test_on_checkout = true;
    // Connections opened at build and kept idle by the maintenance; the
    // building opens at least one either way.
    std::size_t min_idle = 0;
    bool wait_at_build = false;
    std::optional<std::chrono::milliseconds> idle_timeout;
    std::optional<std::chrono::milliseconds> max_lifetime;
    std::optional<std::chrono::milliseconds> maintenance_interval;
    // Told the text of every failed opening (the pool goes on and tries
    // again later); for the owner's log.
    std::function<void(const std::string&)> on_open_error;
    // The time that idle and lifetime limits are judged by (tests turn it
    // forward); checkout and build deadlines always use the steady clock.
    std::function<Clock::time_point()> now;
  };

  // Builds the pool and opens its first `max(min_idle, 1)` connections, so
  // that a database that cannot be opened fails here (see `wait_at_build`).
  static std::expected<SqlitePool, std::string> build(Options options);

  std::expected<PooledConnection, std::string> get() const;

  // One maintenance pass now: closes idle connections past the idle
  // time-out or the maximum lifetime, then opens idle ones up to
  // `min_idle`. A failed opening ends the pass (the next one tries again).
  void maintain() const;

  std::size_t max_size() const;
  // Connections open right now, idle or borrowed.
  std::size_t open_connections() const;
  std::size_t idle_connections() const;

  struct State;
  class Maintainer;

 private:
  SqlitePool(std::shared_ptr<State> state, std::shared_ptr<Maintainer> maintainer)
      : state_(std::move(state)), maintainer_(std::move(maintainer)) {}
  std::shared_ptr<State> state_;
  // Shared by the SqlitePool handles only; stops the maintenance thread
  // when the last handle goes.
  std::shared_ptr<Maintainer> maintainer_;
};

// A borrowed connection; gives it back to the pool when destroyed.
class PooledConnection {
 public:
  PooledConnection(PooledConnection&&) noexcept = default;
  PooledConnection& operator=(PooledConnection&&) noexcept;
  PooledConnection(const PooledConnection&) = delete;
  PooledConnection& operator=(const PooledConnection&) = delete;
  ~PooledConnection();

  SqliteConnection* operator->() const { return connection_.get(); }
  SqliteConnection& operator*() const { return *connection_; }

 private:
  friend class SqlitePool;
  PooledConnection(std::shared_ptr<SqlitePool::State> state, std::unique_ptr<SqliteConnection> connection,
                   SqlitePool::Clock::time_point born)
      : state_(std::move(state)), connection_(std::move(connection)), born_(born) {}
  void give_back();

  std::shared_ptr<SqlitePool::State> state_;
  std::unique_ptr<SqliteConnection> connection_;
  SqlitePool::Clock::time_point born_;
};

}  // namespace platform::sql
