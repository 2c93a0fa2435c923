// Writing decoded source objects into the target: the batch writer (one
// batch, its blobs copied first, halved on "batch too large", retried under
// the run's policy within the write time limit), the page writer that cuts
// a page into batches, the presence check, and the read of listed objects.
//
// Chunk byte limit: --batch-bytes, lowered to the target's own transaction
// byte limit when it declares one (each taken as at least 1).
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

#include "migrate/orchestrator/job/account_job.h"
#include "model/kept_blobs.h"
#include "model/object_batch.h"
#include "rt/semaphore.h"

namespace migrate::orchestrator::job {

enum class WriteMode : uint8_t {
  // Objects the target does not hold yet.
  New = 0,
  // Objects the target is known to hold: written over them.
  Present = 1,
  // Objects the target may hold.
  MaybePresent = 2,
};

// The byte limit of one write chunk: the smaller of --batch-bytes and the
// target's transaction byte limit, each at least 1.
uint64_t chunk_byte_limit(const Context& ctx);

// The bytes of blob contents the blob phase of one batch keeps for the
// target's write.
inline constexpr uint64_t KEPT_BLOB_BYTES = 16'777'216;

// What the blob phase of a batch hands to its write: the kept contents and
// the blob memory that holds them, released when the write ends.
struct BatchBlobs {
  std::shared_ptr<const model::KeptBlobs> kept = std::make_shared<const model::KeptBlobs>();
  std::optional<rt::Permit> permit;
};

// Copies the blobs the batch refers to, keeping up to KEPT_BLOB_BYTES of
// their contents; takes out of the batch the objects whose blob the source
// lacks, reports those the source still holds (error, skipped) and counts
// them all in objects_skipped.
std::expected<BatchBlobs, RunError> copy_batch_blobs(Context& ctx, uint32_t account_id, model::ObjectBatch& batch,
                                                     std::stop_token st);

// Takes out of `batch` the objects the target already holds and answers
// them as a batch of their own; the order of both is kept.
std::expected<model::ObjectBatch, RunError> take_existing_objects(Context& ctx, uint32_t account_id,
                                                                 model::ObjectBatch& batch, std::stop_token st);
// As above, after the last timed-out attempt kept in `attempts` has ended.
std::expected<model::ObjectBatch, RunError> take_existing_objects(Context& ctx, WriteAttempts& attempts,
                                                                 uint32_t account_id, model::ObjectBatch& batch,
                                                                 std::stop_token st);

// Writes one batch (see the header comment): blobs first, then the
// objects, handing the kept blob contents to the target. Counts
// objects_written, emails_written and bytes_written for every accepted
// piece; a single object still refused as too large is reported (error,
// failed) and left out.
std::expected<void, RunError> write_batch(Context& ctx, uint32_t account_id, model::ObjectBatch batch,
                                          WriteMode mode, std::stop_token st);

// A page of objects of one collection.
using Page = model::ObjectBatch;

// Cuts the page into batches within --batch-ops and the chunk byte limit and
// writes them one after the other; a shutdown request before a batch ends
// it with Interrupted.
std::expected<void, RunError> write_page(AccountJob& job, Page page, WriteMode mode, std::stop_token st);

// Writes file-node folders as one page, each after its parent when both
// are in the list (by depth, then id).
std::expected<void, RunError> write_folders(AccountJob& job, std::vector<model::SourceObject> folders, WriteMode mode,
                                            std::stop_token st);

// Reads the listed documents (paced, retried), records the report items of
// undecodable ones, and refuses objects of another collection. Documents the
// source no longer holds are absent.
std::expected<Page, RunError> read_page(AccountJob& job, model::Collection c, std::vector<uint32_t> ids,
                                        std::stop_token st);

// read_page without the shutdown test, for a writer task whose chunk was
// handed out before a shutdown request: it reads and writes it all the same.
std::expected<Page, RunError> read_listed(Context& ctx, uint32_t account, model::Collection c,
                                          std::vector<uint32_t> ids, std::stop_token st);

}  // namespace migrate::orchestrator::job
