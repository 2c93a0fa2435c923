// The status command: what a state directory records, shown without changing
// anything. The record is gathered completely first, then formatted as text
// or as one compact JSON object and written to standard output in one write.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "state/enums.h"
#include "state/report.h"
#include "state/run.h"
#include "state/sqlite/result.h"
#include "state/sqlite/state_db.h"

namespace migrate::commands::status {

// An account in the error phase, as the status lists it.
struct FailedAccount {
  uint32_t account_id = 0;
  uint32_t attempts = 0;
  std::optional<std::string> last_error;
  int64_t updated_at = 0;

  friend bool operator==(const FailedAccount&, const FailedAccount&) = default;
};

struct StatusRecord {
  // The state database file's path as text.
  std::string state;
  // The meta keys that have a value, in the key order of state::MetaKey.
  std::vector<std::pair<state::MetaKey, std::string>> meta;
  // One entry per phase that has accounts, in the order the database gives.
  std::vector<std::pair<state::AccountPhase, int64_t>> phases;
  // At most 20 accounts in the error phase, ascending by id.
  std::vector<FailedAccount> failed;
  // The newest runs first.
  std::vector<state::RunRow> runs;
  // Report counts of the newest run of `runs` (empty without a run) and of
  // all runs.
  std::vector<state::ReportSummaryRow> latest_summary;
  std::vector<state::ReportSummaryRow> all_summary;
};

// How many runs and failed accounts the status shows.
inline constexpr uint32_t kRecentRuns = 5;

// Reads the record through `db`, one call at a time. The first failing call
// ends it with that call's error.
state::sqlite::Result<StatusRecord> collect_status(const state::sqlite::StateDb& db);

// The text form, ending with a line break.
std::string status_text(const StatusRecord& record);
// The compact JSON object, without a line break.
std::string status_json(const StatusRecord& record);

// Appends the UTC time of Unix seconds `seconds` as YYYY-MM-DDThh:mm:ssZ
// (proleptic Gregorian calendar, the year padded to at least four digits).
void write_utc_timestamp(std::string& out, int64_t seconds);

// Appends "\n{title}:\n" and one line per summary row, or "  none\n".
void write_report_summary(std::string& out, std::string_view title,
                          const std::vector<state::ReportSummaryRow>& rows);

}  // namespace migrate::commands::status
