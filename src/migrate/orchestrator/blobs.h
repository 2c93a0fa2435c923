// The blob copy: makes sure the blobs a caller references exist in the
// target. Within one call duplicate hashes are merged; across the calls of a
// run the in-flight registry lets one call copy a blob that several need at
// once while the others wait for its outcome; across runs the target is asked
// first which blobs it already holds. Copies run as tasks, bounded by the
// run's copy slots and memory budget.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <stop_token>
#include <variant>
#include <vector>

#include "migrate/orchestrator/blob_limits.h"
#include "migrate/orchestrator/retry.h"
#include "migrate/orchestrator/run_error.h"
#include "model/blob.h"
#include "model/source.h"
#include "model/target.h"
#include "rt/semaphore.h"

namespace migrate::orchestrator {
class Context;
}

namespace migrate::orchestrator::blobs {

// A blob to copy; the size the caller declares only sizes the memory
// reservation.
using BlobRef = model::BlobRef;

struct RetainedBlob {
  model::BlobHash hash{};
  model::Bytes bytes;
};

struct BlobCopyOutcome {
  // Hashes the source does not hold, ascending.
  std::vector<model::BlobHash> missing;
  // Contents this call copied, in the order their copies finished.
  std::vector<RetainedBlob> retained;
  // The memory units covering the retained bytes.
  std::optional<rt::Permit> retained_reservation;
};

// What a copy or waiter task hands back.
struct Copied {
  model::BlobHash hash{};
  model::Bytes bytes;
  rt::Permit reservation;
};
struct Missing {
  model::BlobHash hash{};
};
struct Waited {
  BlobOutcome outcome = BlobOutcome::None;
  model::BlobHash hash{};
  uint64_t size = 0;
};
struct Failed {
  model::Error error;
};
using BlobTaskResult = std::variant<Copied, Missing, Waited, Failed>;

// Copies the listed blobs the target lacks; keeps the contents of blobs it
// copied itself up to `retain_limit` bytes. Throws rt::Cancelled when `st`
// fires.
std::expected<BlobCopyOutcome, RunError> copy_blobs(Context& ctx, std::vector<BlobRef> refs, uint64_t retain_limit,
                                                    std::stop_token st);

// copy_blobs with a retain limit of 0; answers the missing hashes.
std::expected<std::vector<model::BlobHash>, RunError> copy_blobs_discarding(Context& ctx, std::vector<BlobRef> refs,
                                                                           std::stop_token st);

// The copy task of one claimed blob: reads it from the source and writes it
// into the target, each under a retry state of its own, then publishes the
// outcome through the claim.
BlobTaskResult copy_one_blob(const retry::RetryPolicy& policy, model::Source& source, model::Target& target,
                             rt::Permit slot, BlobClaim claim, rt::Permit reservation, const model::BlobHash& hash,
                             std::stop_token st);

}  // namespace migrate::orchestrator::blobs
