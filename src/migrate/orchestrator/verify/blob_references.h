// The existence check of the blobs that settings objects and copied objects
// refer to: one lookup per hash, each under its own retry, at most
// kBlobLookupsInFlight at once, answered in the order of the hashes. A lookup that keeps failing with a transient error counts against
// an allowance; past it, or on any other error, or when the store gives no
// answer, the whole call ends with that error.
#pragma once

#include <cstdint>
#include <stop_token>
#include <variant>
#include <vector>

#include "migrate/orchestrator/retry.h"
#include "model/source.h"

namespace migrate::orchestrator::verify {

// True: present; false: absent; an error: the lookup failed.
using BlobOutcome = std::variant<bool, model::Error>;

inline constexpr std::size_t kBlobLookupsInFlight = 16;

std::expected<std::vector<BlobOutcome>, model::Error> check_blob_references(const retry::RetryPolicy& policy,
                                                                           model::Source& store,
                                                                           const std::vector<model::BlobHash>& hashes,
                                                                           uint64_t allowance,
                                                                           std::stop_token st = {});

}  // namespace migrate::orchestrator::verify
