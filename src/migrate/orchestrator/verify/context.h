// The context of one verification pass, shared by the pass, every
// per-account task and the progress ticker: the settings the caller gives,
// the two readers (the source and the target read through a source
// adapter), the state database, and the counters the steps add to while the
// pass runs. Everything but the counters is written once before the pass
// starts.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "mapping/engine.h"
#include "migrate/orchestrator/retry.h"
#include "migrate/orchestrator/run_error.h"
#include "migrate/orchestrator/run_settings.h"
#include "migrate/orchestrator/shutdown_flag.h"
#include "model/category.h"
#include "model/comparison_rules.h"
#include "model/report_item.h"
#include "model/source.h"
#include "state/sqlite/state_db.h"

namespace migrate::orchestrator::verify {

struct SettingsRules;

struct VerifySettings {
  retry::RetryPolicy retry;
  // None: no progress events.
  std::optional<std::chrono::milliseconds> progress_interval;
  // The fewest accounts a sampled pass checks.
  uint64_t min_accounts = 16;
  // Write slots (tasks at once) and batch operations (page size).
  RunSettings run;
  model::CategorySet categories = model::Category::ALL;
  // Check every account and every change-log row.
  bool full = false;
  uint8_t sample_percent = 1;
  // The pass concludes a final run or a rollback.
  bool final_run = false;
};

struct VerifyShared {
  // Error rows of later runs explain nothing.
  std::optional<int64_t> accepted_errors;
  VerifySettings settings;
  // REQUIRES: the readers and the state database outlive the pass.
  model::Source* source = nullptr;
  model::Source* target = nullptr;
  const state::sqlite::StateDb* state = nullptr;
  std::shared_ptr<mapping::Engine> engine;
  // The conversion side of the settings verification; none until the
  // settings conversion exists.
  std::shared_ptr<const SettingsRules> settings_rules;
  // The readings of stored values the object comparison needs.
  std::shared_ptr<const model::ComparisonRules> comparison;
  ShutdownFlag shutdown;
  int64_t run_id = 0;
  // The target is expected to equal the source: a final run has been done.
  bool final_done = false;

  std::atomic<uint64_t> accounts{0};
  std::atomic<uint64_t> accounts_checked{0};
  std::atomic<uint64_t> registry_blobs{0};
  std::atomic<uint64_t> registry_blobs_checked{0};
  std::atomic<uint64_t> mismatches{0};
  std::atomic<uint64_t> unexplained{0};

  // The page size of every paged read: batch operations, at least 1.
  uint32_t page_size() const;
  bool selected(model::Category c) const { return (settings.categories & c.bit()) != 0; }
};

// Stores the items as report rows of the pass for the account (none for
// settings, global and target-only rows) in one state database job; an
// empty list sends nothing. Adds nothing to the counters.
std::expected<void, RunError> record_verify_rows(const VerifyShared& shared, std::optional<uint32_t> account,
                                                 std::vector<model::ReportItem> items, std::stop_token st = {});

}  // namespace migrate::orchestrator::verify
