// Interruptible sleeps: a timer wait that a task's stop token cuts short.
//
// Unlike the other waits these do not throw rt::Cancelled: they return false
// when interrupted, so callers can tell a full sleep from a stopped one
// (a retry loop, for example, ends its retrying). Durations are measured on
// the steady clock; a negative or zero duration returns at once (true unless
// a stop was already requested).
#pragma once

#include <chrono>
#include <stop_token>

#include "rt/deadline.h"

namespace rt {

// Sleeps until `deadline`. True when the deadline was reached, false when
// `st` fired first (or had fired already).
bool sleep_until(std::chrono::steady_clock::time_point deadline, std::stop_token st);

// Sleeps for `duration`. A duration too large for the steady clock sleeps
// until stopped.
template <class Rep, class Period>
bool sleep_for(std::chrono::duration<Rep, Period> duration, std::stop_token st) {
  return sleep_until(deadline_after(duration), std::move(st));
}

}  // namespace rt
