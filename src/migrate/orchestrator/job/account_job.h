// The job of one account: what it knows of the account's saved progress and
// of the source's counters while it brings the account's target data up to
// date, and the operations of that job. The account task builds one job per
// account and lends it to one step at a time.
//
// Entry points:
//   copy_account       the account task's choice of path for one account
//   copy_account_full  copies the account from nothing, or resumes such a
//                      copy toward its recorded target
//   run_account_job    catches the account up from its saved cursors
// Both end with replay_changelog, which records the account as done. Either
// may hand over to the other when the saved progress cannot be trusted.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "model/category.h"
#include "migrate/orchestrator/account_work.h"
#include "migrate/orchestrator/run_error.h"
#include "model/account_pointers.h"
#include "model/collection.h"
#include "model/log_kind.h"
#include "state/account.h"
#include "state/enums.h"
#include "state/report.h"

namespace migrate::orchestrator {
class Context;
class WriteAttempts;
}

namespace migrate::orchestrator::job {

// A saved resume position as the job knows it. For modes log and share the
// collection is a change-log kind number, otherwise a model::Collection
// number (0 for the finalized marker).
struct JobCursor {
  uint64_t last_id = 0;
  uint8_t collection = 0;
  state::CursorMode mode = state::CursorMode::Full;
  friend bool operator==(const JobCursor&, const JobCursor&) = default;
};

// The state stored when the account was last recorded as done.
struct PriorCompletion {
  uint64_t checkpoint = 0;
  model::CategorySet synced = 0;
};

inline constexpr std::size_t LOG_SLOT_COUNT = 13;

struct AccountJob {
  // REQUIRES: outlives the job.
  Context* context = nullptr;
  uint32_t account_id = 0;
  // The source's change counter of the account when the job was planned;
  // the account is recorded as done at this value.
  uint64_t checkpoint = 0;
  std::optional<PriorCompletion> prior;
  // In the order loaded (collection, then mode), later saves appended.
  std::vector<JobCursor> cursors;
  // Per model::Collection number: the change counter to bring it up to.
  std::array<uint64_t, model::COLLECTION_COUNT> collection_bounds{};
  // Per log slot (kinds 0 to 8, then 251 to 254): the change-log bound.
  std::array<uint64_t, LOG_SLOT_COUNT> log_bounds{};
  // Reused id buffer, lent to one step at a time.
  std::vector<uint32_t> scratch_ids;
};

// ---- Cursors -------------------------------------------------------------

// The collection's name for 0 to 13, "unknown" above.
std::string collection_label(uint8_t collection);

// The job's cursor of this collection and mode.
const JobCursor* find_cursor(const AccountJob& job, uint8_t collection, state::CursorMode mode);

// The log slot of a change-log kind number (0..8 and 251..254); none for 9
// and any other number.
std::optional<std::size_t> log_slot(uint8_t kind);

// The message of the first checkpoint, started or log cursor above the
// source's counter it is compared with, or none.
std::optional<std::string> find_cursor_above_counter(const AccountJob& job);

// The (log kind, last id) of every log cursor whose collection is a
// change-log kind, in cursor order.
std::vector<std::pair<model::LogKind, uint64_t>> log_positions(const AccountJob& job);

// Saves a cursor and keeps the job's list in step. A pending cursor never
// moves back: a save at or below the held one writes nothing.
std::expected<void, RunError> save_collection_checkpoint(AccountJob& job, uint8_t collection, state::CursorMode mode,
                                                         uint64_t last_id, std::stop_token st = {});

// Replaces the job's cursors with the saved ones.
std::expected<void, RunError> load_cursors(AccountJob& job, std::stop_token st = {});

// ---- Collections -----------------------------------------------------------

// The collections in the order the job visits them: containers first.
const std::array<model::Collection, 11>& collection_order();

// Whether the run's categories select the collection for copying (never
// thread, pushSubscription or principal).
bool collection_selected(const Context& ctx, model::Collection c);

// ---- Account steps ---------------------------------------------------------

// Wipes the account in the target, records it as wiped (its saved cursors
// go with it) and forgets the job's progress. Counts accounts_wiped.
std::expected<void, RunError> reset_account(AccountJob& job, std::stop_token st = {});

// Records why the account is copied again (warning, changed), then resets it.
std::expected<void, RunError> restart_account(std::string message, AccountJob& job, std::stop_token st = {});

// True when the account was caught up and its change log replayed; false
// when it was copied again in full instead.
std::expected<bool, RunError> run_account_job(std::vector<state::FailedObject> failed, AccountJob& job,
                                              std::stop_token st = {});

// Copies the account in full; `full_target` resumes an interrupted copy.
std::expected<void, RunError> copy_account_full(std::optional<uint64_t> full_target, AccountJob& job,
                                                std::stop_token st = {});

// Copies one selected collection without a checkpoint from the source's id
// listing (resuming after its `full` cursor) and saves its checkpoint at the
// bound: its `started` cursor, else the smaller of `position` and the
// collection's counter (saved first as `started` when it is the smaller).
std::expected<void, RunError> copy_collection_full(uint64_t position, AccountJob& job, model::Collection c,
                                                   bool rewrite_all, std::stop_token st = {});

// Lists the account's file nodes and writes its folders (the nodes without
// file content) into the target, parents before their children.
std::expected<void, RunError> copy_folders(AccountJob& job, std::stop_token st = {});

// Brings one collection up from change id `from`: deletes what the source
// deleted since, then writes what it inserted and updated. False, with
// nothing touched, when the change log no longer reaches back to `from`.
std::expected<bool, RunError> copy_collection(uint64_t from, AccountJob& job, model::Collection c,
                                              std::stop_token st = {});

// Which account pointers a caller copies.
enum class PointerScope : uint8_t { AllButSieve = 0, SieveOnly = 1, All = 2 };

// Makes every field the scope does not keep not carried.
void restrict_pointers(PointerScope scope, model::AccountPointers& pointers);

// Reads the account's pointers, keeps those the run's categories and the
// scope select and, when any is left, writes them in one write and records
// the target's report items.
std::expected<void, RunError> copy_pointers(AccountJob& job, PointerScope scope, std::stop_token st = {});

// Replays the account's change log up to the job's log bounds, fixes its
// counters and records it as done at the job's checkpoint.
std::expected<void, RunError> replay_changelog(AccountJob& job, std::stop_token st = {});

// Copies the account's share notifications after its saved `share` cursor,
// page by page, saving the cursor after each; outside incremental runs then
// deletes from the target the rows the source no longer holds.
std::expected<void, RunError> apply_share_notifications(AccountJob& job, std::stop_token st = {});
std::expected<void, RunError> prune_share_notifications(AccountJob& job, std::stop_token st = {});

// Raises the target's counters of the account to at least the source's.
std::expected<void, RunError> fix_counters(AccountJob& job, std::stop_token st = {});

// Brings the planned account of `work` up to date: builds its job and
// takes the full copy, the recopy (checkpoint above the source's counter),
// the catch-up or the unchanged refresh.
std::expected<void, RunError> copy_account(Context& ctx, account::AccountWork work, std::stop_token st = {});

// The account task's body: copy_account, whose failure that concerns this
// account only is recorded (phase error, report row) and turned into success.
std::expected<void, RunError> run_account(Context& ctx, account::AccountWork work, std::stop_token st = {});

// An account whose change log holds nothing new: its pointers, share
// notifications and counters only. Counts accounts_unchanged.
std::expected<void, RunError> refresh_unchanged(AccountJob& job, std::stop_token st = {});

}  // namespace migrate::orchestrator::job
