// The quota check of a verified account whose final copy is done: the
// target's stored quota counter and object counters against what the
// target's objects of the account add up to. Differences mean the final
// quota recalculation did not run or the target changed after it.
#pragma once

#include <cstdint>
#include <stop_token>

#include "migrate/orchestrator/verify/context.h"
#include "migrate/orchestrator/verify/mismatch.h"

namespace migrate::orchestrator::verify {

// Reads the target's quota usage of the account (under the retry policy)
// and pushes one item per differing counter, counted as unexplained; a
// target that keeps no such counters answers none and nothing is checked.
std::expected<void, RunError> check_quota(VerifyShared& shared, uint32_t account_id, MismatchSink& findings,
                                          std::stop_token st = {});

}  // namespace migrate::orchestrator::verify
