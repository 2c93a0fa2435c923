// PgPool: a bounded pool of PostgreSQL sessions (PgConnection), shared by
// the data store back ends of both versions.
//
// - At most `max_size` sessions exist, idle and lent together. A get waits,
//   with no time limit, for a free slot; a lent session holds its slot until
//   it is given back.
// - Idle sessions are reused first in, first out (the one idle longest
//   first). Before reuse each one passes the owner's recycle check; a
//   refused session is closed and the get goes on with the next idle one or
//   opens a new one. Refusals never reach the caller.
// - A failed opening ends the get with the client's error; the slot is free
//   again and the pool's size is unchanged.
// - The lent session (PgPooledConnection) carries a transaction state. On
//   giving back, an `Open` transaction is rolled back without waiting (the
//   deferred ROLLBACK of PgConnection); when that cannot be started, or the
//   state is `Broken`, the session is closed instead of going back, so a
//   session in an unknown transaction state is never lent again.
//
// Thread-safe. A lent session keeps the pool's state alive.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>

#include "platform/sql/pg_connection.h"

namespace platform::sql {

// The transaction state of a lent session.
enum class PgTransactionState : uint8_t {
  Idle = 0,    // no transaction open on this checkout
  Open = 1,    // begun, neither committed nor rolled back
  Broken = 2,  // undetermined: the session must not be reused
};

class PgPooledConnection;

class PgPool {
 public:
  // Opens one new session.
  using Creator = std::function<std::expected<PgConnection, PgError>()>;
  // Judges an idle session before it is lent again: true lends it, false
  // closes it.
  using Recycler = std::function<bool(PgConnection&)>;

  struct Options {
    std::size_t max_size = 16;
    Creator create;
    // None: the basic check below.
    Recycler recycle;
  };

  // The basic check: a failed deferred ROLLBACK or a closed session refuses.
  static bool basic_recycle(PgConnection& connection);

  // The size used when none is configured: 16 with fewer than 4 CPUs or an
  // unknown number, else 4 per CPU but at most 32.
  static std::size_t default_max_size(std::optional<unsigned> cpus);
  // The same for the CPUs available to this process.
  static std::size_t default_max_size();

  // REQUIRES: options.max_size > 0 and options.create set.
  explicit PgPool(Options options);

  std::expected<PgPooledConnection, PgError> get() const;

  std::size_t max_size() const;
  // Sessions open right now, idle or lent.
  std::size_t size() const;
  std::size_t idle() const;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

// A lent session; given back to the pool when destroyed (see above).
class PgPooledConnection {
 public:
  PgPooledConnection(PgPooledConnection&&) noexcept = default;
  PgPooledConnection& operator=(PgPooledConnection&& other) noexcept;
  PgPooledConnection(const PgPooledConnection&) = delete;
  PgPooledConnection& operator=(const PgPooledConnection&) = delete;
  ~PgPooledConnection();

  PgConnection* operator->() const { return connection_.get(); }
  PgConnection& operator*() const { return *connection_; }

  PgTransactionState state() const { return state_; }
  // The holder sets `Open` before it sends a read transaction's BEGIN, and
  // `Broken` for as long as a write transaction is in flight.
  void set_state(PgTransactionState state) { state_ = state; }

  // Takes the outcome of the COMMIT or ROLLBACK that ended the transaction:
  // success makes the state `Idle`; a failure makes it `Broken` (the session
  // is closed when given back) and is handed back to the caller.
  std::expected<void, PgError> finish(const std::expected<PgResult, PgError>& outcome);

  // Gives the session back now (as the destructor would).
  void release();

 private:
  friend class PgPool;
  PgPooledConnection(std::shared_ptr<PgPool::State> pool, std::unique_ptr<PgConnection> connection)
      : pool_(std::move(pool)), connection_(std::move(connection)) {}

  std::shared_ptr<PgPool::State> pool_;
  std::unique_ptr<PgConnection> connection_;
  PgTransactionState state_ = PgTransactionState::Idle;
};

}  // namespace platform::sql
