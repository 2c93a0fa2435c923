// Writing decoded source objects into the target: the batch writer (one
// batch, halved on "batch too large", retried under the run's policy within
// the write time limit), the page writer that cuts a page into batches, the
// presence check, and the read of listed objects.
//
// A batch travels to model::Target::write_objects as a ConvertedBatch whose
// objects each hold the model::SourceObject (document id and decoded value);
// the target adapter converts them.
#pragma once

#include <cstdint>
#include <expected>
#include <stop_token>
#include <vector>

#include "migrate/orchestrator/job/account_job.h"
#include "model/source_types.h"

namespace migrate::orchestrator::job {

enum class WriteMode : uint8_t {
  // Objects the target does not hold yet.
  New = 0,
  // Objects the target is known to hold: written over them.
  Present = 1,
  // Objects the target may hold.
  MaybePresent = 2,
};

// The size estimate of objects: 256 bytes each plus what the source says
// the object adds (model::Source::object_facts); the sum saturates.
uint64_t estimated_bytes(const Context& ctx, model::Collection c, const std::vector<model::SourceObject>& objects);

// How many leading objects form one batch: at most max(ops, 1), the first
// always, each further one while the estimated total stays within `bytes`.
std::size_t count_fitting(const Context& ctx, model::Collection c, const std::vector<model::SourceObject>& objects,
                          uint64_t ops, uint64_t bytes);

// Copies the blobs the batch refers to; takes out of the batch the objects
// whose blob the source lacks, reports those the source still holds
// (error, skipped) and counts them all in objects_skipped.
std::expected<void, RunError> copy_batch_blobs(Context& ctx, uint32_t account_id, model::Collection c,
                                               std::vector<model::SourceObject>& batch, std::stop_token st);

// Takes out of `objects` those the target already holds and answers them.
std::expected<std::vector<model::SourceObject>, RunError> take_existing_objects(
    Context& ctx, uint32_t account_id, model::Collection c, std::vector<model::SourceObject>& objects,
    std::stop_token st);

// Writes one batch (see the header comment): blobs first, then the
// objects. Counts objects_written,
// emails_written and bytes_written for every accepted piece; a single
// object still refused as too large is reported (error, failed) and left out.
std::expected<void, RunError> write_batch(Context& ctx, uint32_t account_id, model::Collection c,
                                          std::vector<model::SourceObject> batch, WriteMode mode,
                                          std::stop_token st);

// A page of objects of one collection.
struct Page {
  model::Collection collection = model::Collection::Email;
  std::vector<model::SourceObject> objects;
};

// Cuts the page into batches within --batch-ops and --batch-bytes and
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

}  // namespace migrate::orchestrator::job
