#include "migrate/commands/json_out.h"
#include "migrate/commands/status.h"
#include "platform/json/json.h"

namespace migrate::commands::status {
namespace {

using platform::json::Json;

Json summary_json(const std::vector<state::ReportSummaryRow>& rows) {
  Json out = Json::array();
  for (const auto& row : rows) {
    out.push_back({{"category", row.category}, {"count", row.count}, {"severity", state::stored_name(row.severity)}});
  }
  return out;
}

Json optional_json(const std::optional<int64_t>& value) { return value ? Json(*value) : Json(nullptr); }

}  // namespace

std::string status_json(const StatusRecord& record) {
  // nlohmann objects keep their members sorted by key, so every level comes
  // out in ascending byte order of the keys.
  Json failed = Json::array();
  for (const auto& account : record.failed) {
    failed.push_back({{"account_id", account.account_id},
                      {"attempts", account.attempts},
                      {"last_error", account.last_error ? Json(*account.last_error) : Json(nullptr)},
                      {"updated_at", account.updated_at}});
  }
  Json phases = Json::object();
  int64_t total = 0;
  for (const auto& [phase, count] : record.phases) {
    phases[std::string(state::stored_name(phase))] = count;
    total += count;
  }
  Json meta = Json::object();
  for (const auto& [key, value] : record.meta) meta[std::string(state::stored_name(key))] = value;

  Json runs = Json::array();
  for (const auto& run : record.runs) {
    Json stats = nullptr;
    if (run.stats) {
      if (auto parsed = platform::json::parse(*run.stats)) stats = std::move(*parsed);
    }
    runs.push_back({{"finished_at", optional_json(run.finished_at)},
                    {"id", run.id},
                    {"mode", state::stored_name(run.mode)},
                    {"started_at", run.started_at},
                    {"stats", std::move(stats)},
                    {"status", state::stored_name(run.status)}});
  }

  Json out = {
      {"accounts", {{"failed", std::move(failed)}, {"phases", std::move(phases)}, {"total", total}}},
      {"meta", std::move(meta)},
      {"reports", {{"all_runs", summary_json(record.all_summary)}, {"latest_run", summary_json(record.latest_summary)}}},
      {"runs", std::move(runs)},
      {"state", record.state},
  };
  return compact_json(out);
}

}  // namespace migrate::commands::status
