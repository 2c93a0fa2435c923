// The settings of one run, filled by the run and rollback drivers from the
// command line and shared read-only by every step.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/category.h"
#include "migrate/orchestrator/retry.h"
#include "migrate/orchestrator/tuning_settings.h"
#include "state/enums.h"

namespace migrate::orchestrator {

struct RunSettings {
  // Texts that explain data the run leaves out; recorded once per pass.
  std::vector<std::string> notes;
  // Recorded and compared by the preflight as opaque text.
  std::optional<std::string> source_def_hash;
  std::optional<std::string> target_def_hash;
  std::optional<std::string> source_store;

  retry::RetryPolicy retry;
  // "--write-timeout", at least one second.
  std::chrono::milliseconds write_timeout{std::chrono::seconds(900)};
  // "--progress-interval"; zero means no progress events.
  std::chrono::milliseconds progress_interval{std::chrono::seconds(15)};

  uint64_t batch_ops = 1000;
  uint64_t batch_bytes = 5'242'880;
  uint64_t read_ahead = 2;
  uint64_t account_split = 8;
  uint64_t write_slots = 4;
  uint64_t blob_concurrency = 16;
  // "--max-ops-per-sec"; 0 means no limit.
  uint32_t max_ops_per_sec = 0;

  model::CategorySet categories = model::Category::ALL;
  state::RunMode mode = state::RunMode::Incremental;
  // Set for a rollback (v1 source, v0.16 target).
  bool rollback = false;
  // "--final-observation".
  std::chrono::milliseconds final_observation{std::chrono::seconds(30)};

  bool allow_errors = false;
  bool allow_mass_removal = false;
  bool allow_shared_deletes = false;
  bool force_after_final = false;
  // "--verify-full": the final run's verification checks every account and
  // every change-log row instead of a sample.
  bool verify_full = false;

  // A final run or a rollback: every mode but incremental.
  bool final_style() const { return mode != state::RunMode::Incremental; }
  bool selected(model::Category c) const { return (categories & c.bit()) != 0; }

  // Takes over the numbers worked out from the tuning options: limits, write
  // time-out, source read rate and the retry policy.
  void apply_tuning(const TuningSettings& tuning);
};

}  // namespace migrate::orchestrator
