// The in-flight ledger of a collection copy whose writers finish in any
// order, and the watermark step that moves the collection's `full` cursor
// over the unbroken prefix of finished batches only.
#pragma once

#include <cstdint>
#include <deque>
#include <expected>
#include <stop_token>

#include "migrate/orchestrator/job/account_job.h"

namespace migrate::orchestrator::job {

struct LedgerEntry {
  uint64_t last_id = 0;
  bool done = false;
};

using Ledger = std::deque<LedgerEntry>;

// Marks done the oldest unfinished entry of `last_id`; an id without such
// an entry changes nothing.
void mark_done(Ledger& ledger, uint64_t last_id);

// Pops the finished head of the ledger and saves the last popped id as the
// collection's `full` cursor, unless the job already holds one at or beyond
// it. Nothing happens when the head is unfinished.
std::expected<void, RunError> advance_watermark(AccountJob& job, model::Collection c, Ledger& ledger,
                                                std::stop_token st = {});

}  // namespace migrate::orchestrator::job
