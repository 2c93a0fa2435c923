// The body of one verification: the settings and global data, the accounts
// only the target holds, then a selection of the source's accounts, each
// compared in a task of its own, at most max(write slots, 1) at a time.
#pragma once

#include <stop_token>
#include <unordered_set>

#include "migrate/orchestrator/verify/context.h"

namespace migrate::orchestrator::verify {

// The settings comparison (verify_settings over the pass's
// settings rules; without them "the settings verification is not yet
// available"), then the global data comparison, which does not exist yet: a
// pass with a global data category fails with "global data verification is
// not yet available", so that nothing unchecked is reported verified. The
// settings rows are recorded only when both succeed.
std::expected<void, RunError> verify_settings_and_global(VerifyShared& shared, std::stop_token st = {});

// Records "account {id} exists in the target but not in the source" (no
// account, unexplained) for every account the target lists and the source
// does not.
std::expected<void, RunError> check_target_accounts(VerifyShared& shared,
                                                    const std::unordered_set<uint32_t>& source_accounts,
                                                    std::stop_token st = {});

std::expected<void, RunError> verify_pass(VerifyShared& shared, std::stop_token st = {});

}  // namespace migrate::orchestrator::verify
