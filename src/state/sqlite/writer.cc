#include "state/sqlite/writer.h"

#include <vector>

namespace state::sqlite {
namespace {

Result<void> run_transaction(Connection& conn, std::vector<JobPtr>& batch) {
  TW_CHECK(conn.exec("BEGIN IMMEDIATE"));
  Result<void> outcome;
  for (auto& job : batch) {
    if (auto r = conn.exec("SAVEPOINT job"); !r) {
      outcome = std::move(r);
      break;
    }
    bool ok = job->execute(conn);
    if (auto r = conn.exec(ok ? "RELEASE job" : "ROLLBACK TO job; RELEASE job"); !r) {
      outcome = std::move(r);
      break;
    }
  }
  if (outcome) {
    auto committed = conn.exec("COMMIT");
    if (committed) return {};
    outcome = std::move(committed);
  }
  // A statement of the protocol failed: nothing of the batch may remain.
  (void)conn.exec("ROLLBACK");
  return outcome;
}

Result<void> run_batch(Connection& conn, std::vector<JobPtr>& batch, bool read_only) {
  if (read_only) {
    for (auto& job : batch) job->execute(conn);
    return {};
  }
  return run_transaction(conn, batch);
}

}  // namespace

std::optional<JobPtr> send_job(JobSender& sender, JobPtr job) {
  auto sent = sender.send(std::move(job));
  if (!sent) return std::move(sent.error());
  return std::nullopt;
}

void writer_loop(JobReceiver receiver, Connection conn, bool read_only, const WriterHooks& hooks) {
  std::vector<JobPtr> batch;
  batch.reserve(MAX_BATCH_JOBS);
  while (receiver.recv_many(batch, MAX_BATCH_JOBS) > 0) {
    if (hooks.on_batch) hooks.on_batch(batch.size());
    Result<void> outcome = run_batch(conn, batch, read_only);
    for (auto& job : batch) job->complete(outcome);
    batch.clear();
  }
}

}  // namespace state::sqlite
