// The target preflight, first step of every pass: establishes that the
// state directory, the source and the target belong together, prepares a
// new empty target, guards against writing after a completed final run or
// from a second state directory, and in a final run watches the source's
// change counters to see that the old servers are stopped.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "migrate/orchestrator/run_error.h"
#include "model/error.h"
#include "model/target.h"
#include "state/enums.h"

namespace migrate::orchestrator {
class Context;
}

namespace migrate::orchestrator::preflight {

std::expected<void, RunError> preflight_target(Context& ctx, std::stop_token st);

// Compares the definition hash recorded under `key` with `expected`, or
// records it when absent. Nothing happens without an expected hash.
std::expected<void, RunError> check_store_definition(Context& ctx, state::MetaKey key,
                                                     const std::optional<std::string>& expected,
                                                     std::string_view label, std::stop_token st);

// The generation stored under `key`: exactly 32 lowercase hexadecimal digits
// give 16 bytes; anything else, or no row, is none.
std::expected<std::optional<model::ClaimGeneration>, RunError> read_generation_meta(Context& ctx, state::MetaKey key,
                                                                                    std::stop_token st);

std::optional<model::ClaimGeneration> parse_generation(std::string_view text);
std::string format_generation(const model::ClaimGeneration& g);
// A new, unpredictable generation.
model::ClaimGeneration new_generation();

// Parses an unsigned 64-bit decimal with an optional leading "+".
std::optional<uint64_t> parse_schema_version(std::string_view text);

// The fatal errors of the target adapters' open-time precheck.
model::Error v1_precheck_error(std::string_view cause);
model::Error v1_precheck_error(const model::Error& cause);
model::Error v016_precheck_error(std::string_view cause);

}  // namespace migrate::orchestrator::preflight
