// The change-log and counter checks of an account with a checkpoint: per
// selected change-log kind, the newest change id up to the checkpoint (or,
// with a full pass, every row, compared by net effect), and then that no
// counter of the target lags behind the source.
#pragma once

#include <stop_token>

#include "migrate/orchestrator/verify/context.h"
#include "migrate/orchestrator/verify/explanation_index.h"
#include "migrate/orchestrator/verify/mismatch.h"

namespace migrate::orchestrator::verify::log {

// `last_ids` is the source's answer of change_counters for the account.
std::expected<void, RunError> verify_change_log(VerifyShared& shared, uint32_t account_id, uint64_t checkpoint,
                                                const model::ChangeCounters& last_ids,
                                                const ExplanationIndex& explanations, MismatchSink& findings,
                                                std::stop_token st = {});

std::expected<void, RunError> verify_counters(VerifyShared& shared, uint32_t account_id, uint64_t checkpoint,
                                              MismatchSink& findings, std::stop_token st = {});

}  // namespace migrate::orchestrator::verify::log
