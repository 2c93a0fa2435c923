// A counting semaphore with multi-permit acquires, close, and owned permits.
//
// Waiters are served first come, first served: an acquire of n permits that
// cannot be met blocks every later acquire, so a large request is not starved
// by small ones; try_acquire never jumps that queue. A waiter that is stopped
// (its std::stop_token fires) leaves the queue and hands its place on: the
// waiters behind it are served at once if the free permits cover them.
//
// Permits are RAII handles: they keep the semaphore's state alive, give their
// permits back when destroyed, and can be moved between threads and merged.
// close() makes every waiting and later acquire fail with
// SemaphoreError::Closed; permits held at that time stay valid and are still
// given back.
//
// Thread-safe. The Semaphore object itself is shared by reference or
// shared_ptr; Permits may outlive it.
#pragma once

#include <cstddef>
#include <expected>
#include <memory>
#include <stop_token>

#include "rt/notifier.h"

namespace rt {

enum class SemaphoreError {
  Closed,     // the semaphore was closed
  NoPermits,  // try_acquire only: not enough free permits right now
};

class Permit;

class Semaphore {
 public:
  // The most permits a semaphore can hold; adding beyond it is a programming
  // error (std::logic_error).
  static constexpr std::size_t kMaxPermits = static_cast<std::size_t>(-1) >> 3;

  explicit Semaphore(std::size_t permits);
  Semaphore(const Semaphore&) = delete;
  Semaphore& operator=(const Semaphore&) = delete;

  // Takes `n` permits at once, waiting in line until they are free.
  // n = 0 gives an empty permit at once (unless closed).
  // Err(Closed) when the semaphore is or gets closed before the permits are
  // granted. Throws rt::Cancelled when `st` fires first; the waiter's place
  // is then given up and nothing is taken.
  std::expected<Permit, SemaphoreError> acquire(std::size_t n, std::stop_token st = {});

  // Takes `n` permits when they are free now and nobody is waiting in line;
  // Err(NoPermits) otherwise, Err(Closed) once closed. Never waits.
  std::expected<Permit, SemaphoreError> try_acquire(std::size_t n = 1);

  // Adds `n` new permits (and serves waiters they cover).
  void add_permits(std::size_t n);

  // Fails every waiting and later acquire with Closed. Idempotent.
  void close();
  bool is_closed() const;

  // Free permits right now.
  std::size_t available_permits() const;

  // Acquires waiting in line right now (for diagnostics and tests).
  std::size_t waiting() const;

  // Bumps `notifier` whenever permits are given back or added, and on
  // close: a select-like waiter then tries try_acquire again.
  Subscription subscribe(Notifier& notifier) const;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

// Owned permits of one semaphore. Movable, not copyable. An empty Permit
// (default-constructed or moved from) holds nothing and belongs to no
// semaphore.
class Permit {
 public:
  Permit() = default;
  Permit(Permit&& other) noexcept;
  Permit& operator=(Permit&& other) noexcept;
  Permit(const Permit&) = delete;
  Permit& operator=(const Permit&) = delete;
  ~Permit();

  std::size_t count() const { return count_; }
  // True when this handle is tied to a semaphore (even with 0 permits).
  bool valid() const { return state_ != nullptr; }

  // Takes over `other`'s permits.
  // REQUIRES: both come from the same semaphore, or either is empty;
  // otherwise (or when the count would pass kMaxPermits) std::logic_error,
  // a programming error.
  void merge(Permit&& other);

  // Gives the permits back now and leaves this handle empty.
  void release();

 private:
  friend class Semaphore;
  Permit(std::shared_ptr<Semaphore::State> state, std::size_t count)
      : state_(std::move(state)), count_(count) {}
  std::shared_ptr<Semaphore::State> state_;
  std::size_t count_ = 0;
};

}  // namespace rt
