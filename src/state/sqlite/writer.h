// The body of the "state-writer" thread: the only user of its connection.
//
// It takes up to MAX_BATCH_JOBS waiting jobs at a time. On a read-write
// connection the batch runs in one transaction:
//
//   BEGIN IMMEDIATE
//     per job: SAVEPOINT job; execute; RELEASE job            (success)
//                                      ROLLBACK TO job; RELEASE job  (failure)
//   COMMIT
//
// and only then is every job answered. A failure of any of these statements
// (or of COMMIT) rolls the whole batch back and answers every job with that
// error. A read-only connection runs the jobs one after another without
// transaction statements.
#pragma once

#include <cstddef>
#include <functional>

#include "state/sqlite/connection.h"
#include "state/sqlite/job.h"

namespace state::sqlite {

inline constexpr std::size_t MAX_BATCH_JOBS = 512;

// Observation points of the writer, for tests.
struct WriterHooks {
  // Called with the number of jobs of each batch before it runs.
  std::function<void(std::size_t)> on_batch;
};

// Runs until every sender is gone and the queue is drained, then closes the
// connection.
void writer_loop(JobReceiver receiver, Connection conn, bool read_only, const WriterHooks& hooks);

}  // namespace state::sqlite
