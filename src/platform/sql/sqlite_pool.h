// SqlitePool: a bounded pool of SQLite connections. Connections are opened
// on demand up to `max_size`, each set up once by the open function, and
// given back when the borrowing handle goes away. A checkout waits at most
// `timeout` for a free slot; when it times out the text is "timed out
// waiting for connection", followed by ": " and the last error met while
// opening a connection, when there was one.
//
// Thread-safe. Handles keep the pool's state alive, so they may outlive the
// SqlitePool object.
#pragma once

#include <chrono>
#include <cstddef>
#include <expected>
#include <functional>
#include <memory>
#include <string>

#include "platform/sql/sqlite_connection.h"

namespace platform::sql {

class PooledConnection;

class SqlitePool {
 public:
  using Opener = std::function<std::expected<std::unique_ptr<SqliteConnection>, SqliteError>()>;

  struct Options {
    std::size_t max_size = 10;
    std::chrono::milliseconds timeout{30000};
    // Opens and sets up one new connection.
    Opener open;
    // Whether a connection is checked with a trivial statement when it is
    // taken from the pool (a broken one is dropped and replaced).
    bool test_on_checkout = true;
  };

  // Builds the pool and opens its first connection, so that a database that
  // cannot be opened fails here with the opening's text.
  static std::expected<SqlitePool, std::string> build(Options options);

  std::expected<PooledConnection, std::string> get() const;

  std::size_t max_size() const;
  // Connections open right now, idle or borrowed.
  std::size_t open_connections() const;

  struct State;

 private:
  explicit SqlitePool(std::shared_ptr<State> state) : state_(std::move(state)) {}
  std::shared_ptr<State> state_;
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
  PooledConnection(std::shared_ptr<SqlitePool::State> state, std::unique_ptr<SqliteConnection> connection)
      : state_(std::move(state)), connection_(std::move(connection)) {}
  void give_back();

  std::shared_ptr<SqlitePool::State> state_;
  std::unique_ptr<SqliteConnection> connection_;
};

}  // namespace platform::sql
