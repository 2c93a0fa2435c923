// The handle of the state database: the sending side of the writer thread's
// job queue. Every operation queues one job and returns its Reply at once;
// await_reply() on it waits for the committed outcome.
//
// Not copyable; the command that opens it owns it, and tasks that need it
// share it (std::shared_ptr). Closing (close() or destruction) lets the
// writer finish every job queued so far, joins it, and only then closes the
// state directory's lock file when the handle holds one.
//
// Operations are grouped by table: runs and meta keys, accounts and cursors,
// report rows, registry object records, global cursors/records and
// telemetry marks.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "state/account.h"
#include "state/enums.h"
#include "state/global.h"
#include "state/registry.h"
#include "state/report.h"
#include "state/run.h"
#include "state/sqlite/job.h"
#include "state/sqlite/open.h"
#include "state/sqlite/writer.h"

namespace state::sqlite {

class StateDb {
 public:
  // Opens the database of `dir` (see open_connection) and starts its writer.
  static Result<StateDb> open(const std::filesystem::path& dir, OpenMode mode, WriterHooks hooks = {});

  StateDb(StateDb&& other) noexcept;
  StateDb& operator=(StateDb&&) = delete;
  StateDb(const StateDb&) = delete;
  ~StateDb();

  // Lets the writer drain the queue, joins it, then closes the lock file.
  void close();

  const std::filesystem::path& path() const { return path_; }
  // Hands the state directory's lock file to the handle; it is closed after
  // the writer has stopped.
  void set_lock_fd(int fd) { lock_fd_ = fd; }

  // Queues an arbitrary job. The operations below are built on it.
  template <class T>
  Reply<T> submit(typename TypedJob<T>::Fn fn) const {
    if (!sender_) return Reply<T>(StateError::writer_stopped());
    auto [tx, rx] = rt::oneshot<Result<T>>();
    auto job = std::make_unique<TypedJob<T>>(std::move(fn), std::move(tx));
    if (send_job(*sender_, std::move(job))) return Reply<T>(StateError::writer_stopped());
    return Reply<T>(std::move(rx));
  }

  // Runs and meta keys.
  Reply<StartedRun> start_run(RunMode mode) const;
  Reply<void> finish_run(int64_t run_id, RunStatus status, std::string stats) const;
  Reply<std::optional<RunRow>> previous_run(int64_t run_id) const;
  Reply<std::vector<RunRow>> recent_runs(uint32_t limit) const;
  Reply<std::optional<std::string>> meta(MetaKey key) const;
  Reply<void> set_meta(MetaKey key, std::string value) const;
  // Removes the "final_done" mark.
  Reply<void> delete_meta() const;

  // Accounts and cursors.
  Reply<void> save_cursor(uint32_t account_id, uint8_t collection, CursorMode mode, int64_t last_id) const;
  Reply<std::vector<CursorRow>> cursors(uint32_t account_id) const;
  Reply<void> set_account_phase(AccountChange change) const;
  Reply<std::vector<std::pair<AccountPhase, int64_t>>> count_accounts_by_phase() const;
  // The accounts in phase "error" with the 20 lowest ids.
  Reply<std::vector<AccountRow>> accounts_in_phase() const;
  Reply<std::vector<AccountRow>> accounts() const;

  // Report rows.
  Reply<InsertedReports> insert_reports(std::vector<ReportRow> rows) const;
  Reply<int64_t> count_object_errors(int64_t from_run, int64_t to_run, std::string object) const;
  Reply<int64_t> count_account_errors(int64_t after_run) const;
  Reply<std::vector<FailedObject>> failed_objects(int64_t after_run, std::optional<FailedObject> start_after,
                                                  uint32_t limit) const;
  Reply<std::vector<ReportSummaryRow>> report_summary(std::optional<int64_t> run) const;
  Reply<std::vector<ReportRow>> report_rows(ReportFilter filter) const;

  // Registry object records.
  Reply<void> upsert_registry_object(int64_t run_id, std::vector<RegistryUpsert> rows) const;
  Reply<std::vector<RegistryRow>> sample_registry_objects() const;
  Reply<std::vector<RegistryRow>> registry_objects_of_kind(std::string object) const;
  Reply<void> delete_registry_object(std::vector<RegistryKey> keys) const;
  Reply<std::vector<std::string>> registry_object_names() const;
  Reply<std::optional<std::vector<uint8_t>>> registry_source_json(RegistryKey key) const;
  Reply<std::vector<RegistryKey>> registry_pending() const;
  Reply<void> set_registry_pending(std::vector<RegistryKey> add, std::vector<RegistryKey> remove) const;
  Reply<std::vector<RegistryKey>> registry_fallback() const;
  Reply<void> set_registry_fallback(std::vector<RegistryKey> add, std::vector<RegistryKey> remove) const;

  // Global cursors, global records and telemetry marks.
  Reply<std::optional<std::vector<uint8_t>>> global_cursor(std::string name) const;
  Reply<void> set_global_cursor(std::string name, std::vector<uint8_t> value) const;
  Reply<void> upsert_global_record(int64_t generation, std::vector<GlobalRecordKey> keys) const;
  Reply<void> delete_global_record(std::vector<GlobalRecordKey> keys) const;
  Reply<std::vector<GlobalRecordKey>> stale_global_records(GlobalRecordCategory category, int64_t generation,
                                                           std::optional<GlobalRecordKey> start_after,
                                                           uint32_t limit) const;
  Reply<std::vector<bool>> telemetry_seen(std::vector<TelemetryMark> marks) const;
  Reply<void> mark_telemetry_seen(std::vector<TelemetryMark> marks) const;
  Reply<void> prune_telemetry_seen(TelemetryKind kind, uint64_t window) const;

 private:
  StateDb(JobSender sender, std::filesystem::path path, std::thread writer)
      : sender_(std::move(sender)), path_(std::move(path)), writer_(std::move(writer)) {}

  // Sending is safe from many threads at once (the queue locks).
  mutable std::optional<JobSender> sender_;
  std::filesystem::path path_;
  std::optional<std::thread> writer_;
  int lock_fd_ = -1;
};

// Whole seconds since the Unix epoch: 0 before it, clamped to the largest
// signed 64-bit value.
int64_t now_seconds();

}  // namespace state::sqlite
