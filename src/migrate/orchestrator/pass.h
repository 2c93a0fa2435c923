// The pass driver: takes one run through its steps, from the preflight of
// the target to the finalizing of the target in a final-style run. It copies
// nothing itself; it orders the steps, stops at the first that fails, tests
// the shutdown flag between steps and decides whether the target may be
// finalized.
#pragma once

#include <cstdint>
#include <expected>
#include <stop_token>

#include "migrate/orchestrator/run_error.h"

namespace migrate::orchestrator {

class Context;

struct PassOutcome {
  // Accounts in phase error after the account pass.
  uint64_t failed_accounts = 0;
  // The pass finalized the target.
  bool finalized = false;
};

std::expected<PassOutcome, RunError> run_pass(Context& ctx, std::stop_token st);

}  // namespace migrate::orchestrator
