// The unwinding signal of a stopped task.
//
// Every blocking wait of this runtime takes the waiting task's
// std::stop_token. When the token fires while the wait would still block,
// the wait throws rt::Cancelled. The task wrapper (rt::spawn, rt::TaskSet)
// catches it and records the task as cancelled; RAII on the way out gives
// back permits and channel ends.
//
// REQUIRES: nothing but a task wrapper catches rt::Cancelled. Code between a
// wait and its task wrapper must be exception-safe (RAII) and must not
// swallow it with catch (...).
#pragma once

#include <stop_token>

namespace rt {

struct Cancelled {};

// Throws rt::Cancelled when a stop has been requested on `st`. For loops that
// do long work without waiting and want to end promptly when stopped.
inline void throw_if_stopped(const std::stop_token& st) {
  if (st.stop_requested()) throw Cancelled{};
}

}  // namespace rt
