// Select-like waits over several sources.
//
// A Notifier is an epoch counter with a wake-up. Sources (channel receivers,
// one-shot and watch receivers, the shutdown flag, tasks and task sets) take
// a subscription on a notifier and bump its epoch whenever their state
// changes (an item arrived, a value was set, a side went away, a task ended).
// A waiter reads the epoch, polls each source without blocking, and when
// none is ready waits for the epoch to move past the value it read:
//
//   rt::Notifier n;
//   auto s1 = rx.subscribe(n);
//   auto s2 = flag.subscribe(n);
//   for (;;) {
//     std::uint64_t seen = n.epoch();
//     if (flag.is_set()) ...;
//     if (auto item = rx.try_recv()) ...;
//     n.wait(seen, st);   // rt::Cancelled when `st` fires
//   }
//
// Reading the epoch before polling means a change that lands between the
// poll and the wait is never missed: it has already moved the epoch.
//
// REQUIRES: every Subscription taken on a Notifier is destroyed before the
// Notifier (declare the Notifier first); the destructor aborts the process
// otherwise, in every build. A Notifier has one logical waiter at
// a time; several threads may wait on it, each gets woken on every change.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <stop_token>

#include <vector>

#include "rt/deadline.h"

namespace rt {

class Notifier {
 public:
  Notifier() = default;
  ~Notifier();
  Notifier(const Notifier&) = delete;
  Notifier& operator=(const Notifier&) = delete;

  // The number of notifications so far.
  std::uint64_t epoch() const;

  // Moves the epoch on and wakes every waiter. Safe from any thread.
  void notify();

  // Returns once the epoch differs from `seen`.
  // Throws rt::Cancelled when `st` fires first.
  void wait(std::uint64_t seen, std::stop_token st);

  // As wait(), bounded by a deadline: true when the epoch moved, false when
  // the deadline passed first. Throws rt::Cancelled when `st` fires first.
  bool wait_until(std::uint64_t seen, std::chrono::steady_clock::time_point deadline,
                  std::stop_token st);

  template <class Rep, class Period>
  bool wait_for(std::uint64_t seen, std::chrono::duration<Rep, Period> timeout, std::stop_token st) {
    return wait_until(seen,
                      deadline_after(timeout),
                      std::move(st));
  }

 private:
  friend class NotifyList;
  friend class Subscription;
  mutable std::mutex mutex_;
  std::condition_variable_any cv_;
  std::uint64_t epoch_ = 0;
  int subscriptions_ = 0;  // guarded by mutex_; checked at destruction
};

class NotifyList;

// A notifier's registration with one source; unregisters on destruction.
// Movable, not copyable. May outlive the source.
class Subscription {
 public:
  Subscription() = default;
  Subscription(Subscription&& other) noexcept;
  Subscription& operator=(Subscription&& other) noexcept;
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  ~Subscription();

  // Unregisters now (no-op when empty).
  void reset();

 private:
  friend class NotifyList;
  Subscription(std::weak_ptr<NotifyList> list, Notifier* notifier)
      : list_(std::move(list)), notifier_(notifier) {}
  std::weak_ptr<NotifyList> list_;
  Notifier* notifier_ = nullptr;
};

// The notifiers subscribed to one source. Sources keep it inside their
// shared state and call notify_all() after every change, outside their own
// lock. Lock order: source lock, then the list's lock, then a notifier's.
class NotifyList {
 public:
  // `list` must be owned by a shared_ptr (usually an aliasing pointer into
  // the source's shared state) so that a Subscription can outlive the source.
  static Subscription subscribe(const std::shared_ptr<NotifyList>& list, Notifier& notifier);

  void notify_all();

 private:
  friend class Subscription;
  void remove(Notifier* notifier);
  std::mutex mutex_;
  std::vector<Notifier*> notifiers_;
};

}  // namespace rt
