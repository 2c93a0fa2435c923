// A one-way flag that asks running work to wind down, and wakes everyone
// waiting for it.
//
// set() flips the flag once (later calls change nothing) and then wakes
// every waiter and every subscribed Notifier. Waiters test the flag under
// the same lock that set() takes, so a set() racing with a wait() is never
// missed. The flag never goes back.
//
// Shared by reference (or through a shared_ptr) between the signal watcher
// and the work that checks it. Not copyable.
//
// REQUIRES: the flag outlives every call made on it (Subscriptions may
// outlive it).
#pragma once

#include <chrono>
#include <memory>
#include <stop_token>

#include "rt/deadline.h"
#include "rt/notifier.h"

namespace rt {

class ShutdownFlag {
 public:
  ShutdownFlag();
  ShutdownFlag(const ShutdownFlag&) = delete;
  ShutdownFlag& operator=(const ShutdownFlag&) = delete;

  // Sets the flag and wakes every waiter. True for the call that set it,
  // false when it was already set.
  bool set();

  bool is_set() const;

  // Returns once the flag is set (at once when it already is).
  // Throws rt::Cancelled when `st` fires first.
  void wait(std::stop_token st) const;

  // As wait(), bounded by a deadline: true when the flag is set, false when
  // the deadline passed first. Throws rt::Cancelled when `st` fires first.
  bool wait_until(std::chrono::steady_clock::time_point deadline, std::stop_token st) const;

  template <class Rep, class Period>
  bool wait_for(std::chrono::duration<Rep, Period> timeout, std::stop_token st) const {
    return wait_until(deadline_after(timeout),
                      std::move(st));
  }

  // Bumps `notifier` when the flag gets set.
  Subscription subscribe(Notifier& notifier) const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace rt
