#include "migrate/orchestrator/stats.h"

#include <vector>

#include "platform/json/json.h"
#include "platform/log/log.h"

namespace migrate::orchestrator::stats {

namespace {

constexpr std::array<std::string_view, COUNTER_COUNT> kNames = {
    "objects_written",  "emails_written",   "bytes_written",    "objects_skipped",    "objects_deleted",
    "log_rows",         "blobs_copied",     "blob_bytes",       "registry_written",   "registry_dropped",
    "registry_deleted", "accounts_full",    "accounts_delta",   "accounts_unchanged", "accounts_failed",
    "accounts_wiped",   "accounts_removed", "global_records",   "global_deleted",     "issues",
    "errors",
};

}  // namespace

std::string_view counter_name(Counter c) { return kNames[static_cast<std::size_t>(c)]; }

platform::json::Json StatsSnapshot::to_json() const {
  platform::json::Json out = platform::json::Json::object();
  for (std::size_t i = 0; i < COUNTER_COUNT; ++i) out[std::string(kNames[i])] = values[i];
  return out;
}

StatsSnapshot RunStats::snapshot() const {
  StatsSnapshot s;
  for (std::size_t i = 0; i < COUNTER_COUNT; ++i) s.values[i] = counters_[i].load(std::memory_order_relaxed);
  return s;
}

void emit_progress(const StatsSnapshot& snapshot, int64_t run_id) {
  namespace log = platform::log;
  if (!log::enabled(log::Level::Info)) return;
  log::Event event;
  event.level = log::Level::Info;
  event.target = "progress";
  event.module_path = "migrate::orchestrator::stats";
  event.message = "progress";
  event.time = std::chrono::system_clock::now();
  event.fields.reserve(COUNTER_COUNT + 1);
  event.fields.emplace_back("run_id", run_id);
  for (std::size_t i = 0; i < COUNTER_COUNT; ++i) event.fields.emplace_back(kNames[i], snapshot.values[i]);
  log::global_logger().log(event);
}

}  // namespace migrate::orchestrator::stats
