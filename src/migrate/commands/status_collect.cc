#include "migrate/commands/status.h"

namespace migrate::commands::status {

state::sqlite::Result<StatusRecord> collect_status(const state::sqlite::StateDb& db) {
  StatusRecord record;
  record.state = db.path().string();

  for (std::size_t i = 0; i < state::EnumNames<state::MetaKey>::names.size(); ++i) {
    const auto key = static_cast<state::MetaKey>(i);
    TW_TRY(auto value, db.meta(key).await_reply());
    if (value) record.meta.emplace_back(key, std::move(*value));
  }

  TW_TRY(record.runs, db.recent_runs(kRecentRuns).await_reply());
  if (!record.runs.empty()) {
    TW_TRY(record.latest_summary, db.report_summary(record.runs.front().id).await_reply());
  }
  TW_TRY(record.phases, db.count_accounts_by_phase().await_reply());
  TW_TRY(auto in_error, db.accounts_in_phase().await_reply());
  for (auto& account : in_error) {
    record.failed.push_back({account.account_id, account.attempts, std::move(account.last_error), account.updated_at});
  }
  TW_TRY(record.all_summary, db.report_summary(std::nullopt).await_reply());
  return record;
}

}  // namespace migrate::commands::status
