// The collection pipeline: copies every object of one collection after its
// saved `full` cursor. One reader task pages through the source and hands
// the pages through a bounded channel of --read-ahead places; the pipeline
// cuts them into batches and writes them, e-mails through up to
// --account-split writer tasks at once, everything else in its own task.
// It saves a `pending` cursor before a batch is written and moves the
// `full` cursor only over the unbroken prefix of written batches.
//
// Scan positions: the reader resumes a scan after a document id, handed to
// model::Source::scan_records as 4 bytes big-endian.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <stop_token>
#include <variant>
#include <vector>

#include "migrate/orchestrator/account_job_shaping.h"
#include "migrate/orchestrator/job/account_job.h"
#include "migrate/orchestrator/job/batch_writer.h"
#include "rt/channel.h"
#include "rt/semaphore.h"

namespace migrate::orchestrator::job {

// One page the reader hands over, with the id its scan advanced to and the
// report items of the records it could not decode.
struct ReadPage {
  Page page;
  uint32_t next = 0;
  std::vector<model::ReportItem> items;
};
using ReaderMessage = std::variant<ReadPage, RunError>;

// The scan position after document id `id`, and back; none for a position
// of another length.
std::vector<uint8_t> scan_position(uint32_t id);
std::optional<uint32_t> scan_position_id(const std::vector<uint8_t>& position);

// The checked form of a scan page: records, and the id the scan advanced to
// (the later of the last record and the source's next position; none when
// the source ended the scan with an empty page).
SourcePage to_source_page(model::ScanPage page);

// The reader task's body: pages after `start` until the scan ends, a
// shutdown is requested (sends Interrupted) or an error (sends it).
void read_collection(Context& ctx, uint32_t account_id, model::Collection c, std::optional<uint32_t> start,
                     rt::Sender<ReaderMessage> out, std::stop_token st);

// The write-slot decision of a parallel copy, made without waiting: an
// empty permit when none of the copy's writers runs; a free write slot of
// the run when fewer than `max_inflight` run and one is free now; none when
// the copy must wait for one of its own writers to end. A copy never waits
// on the shared semaphore.
std::optional<rt::Permit> try_writer_slot(rt::Semaphore& slots, std::size_t running, std::size_t max_inflight);

std::expected<void, RunError> run_parallel_copy(AccountJob& job, model::Collection c, bool skip_folders,
                                                bool rewrite_all, std::stop_token st);

}  // namespace migrate::orchestrator::job
