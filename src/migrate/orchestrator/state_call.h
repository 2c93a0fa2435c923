// Waiting for a state database reply inside a run: a failed reply becomes
// migrate::orchestrator::RunError::State.
#pragma once

#include <expected>
#include <stop_token>

#include "migrate/orchestrator/run_error.h"
#include "state/sqlite/job.h"

namespace migrate::orchestrator {

template <class T>
std::expected<T, RunError> await_state(state::sqlite::Reply<T> reply, std::stop_token st = {}) {
  auto r = reply.await_reply(st);
  if (!r) return std::unexpected(RunError::state(std::move(r.error())));
  if constexpr (std::is_void_v<T>) {
    return {};
  } else {
    return std::move(*r);
  }
}

}  // namespace migrate::orchestrator
