// The numbers a run uses, worked out from the tuning options by the command
// line: the run and rollback drivers fill their run settings from this;
// verify uses the parts it needs.
#pragma once

#include <cstdint>
#include <optional>

namespace migrate::orchestrator {

struct TuningSettings {
  std::uint64_t write_slots = 1;
  std::uint64_t blob_concurrency = 16;
  std::uint64_t batch_ops = 1;
  std::uint64_t batch_bytes = 1;
  std::uint64_t account_split = 1;
  std::uint64_t read_ahead = 1;
  std::uint64_t fdb_txn_bytes = 0;                // used unchanged; 0 stays 0
  std::optional<std::uint32_t> max_ops_per_sec;   // none: source reads are not paced
  std::uint64_t write_timeout_secs = 1;
  std::uint32_t retry_attempts = 1;               // attempts of the retry policy
  std::uint64_t retry_budget_secs = 0;            // time budget of the retry policy; 0 stays 0

  bool operator==(const TuningSettings&) const = default;
};

}  // namespace migrate::orchestrator
