// The finalize step of a final run and of a rollback, and the operations
// around it: the outstanding-failure count that gates it, the
// accepted-errors mark, the failed-object check, and the final-run mark.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <stop_token>
#include <string_view>
#include <vector>

#include "migrate/orchestrator/run_error.h"
#include "model/collection.h"

namespace migrate::orchestrator {
class Context;
}

namespace migrate::orchestrator::finalize {

// Parses a signed 64-bit decimal: an optional "+" or "-", then digits only.
std::optional<int64_t> parse_signed(std::string_view text);

// The run id recorded under "accepted_errors"; 0 when absent or malformed.
std::expected<int64_t, RunError> accepted_errors(Context& ctx, std::stop_token st);

// Writes the run id under "accepted_errors".
std::expected<void, RunError> record_accepted_errors(Context& ctx, std::stop_token st);

// How many of the given failed objects (ascending, no repeats) of one
// account and collection the source still holds and the target lacks.
// `scratch` is overwritten.
std::expected<uint64_t, RunError> count_missing_objects(Context& ctx, uint32_t account_id,
                                                        model::Collection collection,
                                                        const std::vector<uint32_t>& ids,
                                                        std::vector<uint32_t>& scratch, std::stop_token st);

// Failures of earlier runs that are still not repaired.
std::expected<uint64_t, RunError> count_outstanding(Context& ctx, std::stop_token st);

// Finalizes one account whose copy is complete, once.
std::expected<void, RunError> finalize_account(Context& ctx, uint32_t account_id, std::stop_token st);

// Finalizes the target: source stores, stock spam filter tags (forward
// only), every account in phase done, then the target's own finalize.
std::expected<void, RunError> finalize_target(Context& ctx, std::stop_token st);

// Writes "final_done" with the current Unix time in seconds.
std::expected<void, RunError> mark_final_done(Context& ctx, std::stop_token st);

}  // namespace migrate::orchestrator::finalize
