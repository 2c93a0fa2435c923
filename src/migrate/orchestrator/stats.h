// The 21 counters of a run, their snapshot, the periodic progress event and
// the JSON object stored with the finished run.
//
// Counters only grow, by relaxed atomic additions from any task; a snapshot
// reads them one after the other without a lock, so counters of a batch in
// flight may disagree for a moment.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string_view>

#include "platform/json/json_fwd.h"

namespace migrate::orchestrator::stats {

// In the order of the progress event's fields.
enum class Counter : uint8_t {
  ObjectsWritten,
  EmailsWritten,
  BytesWritten,
  ObjectsSkipped,
  ObjectsDeleted,
  LogRows,
  BlobsCopied,
  BlobBytes,
  RegistryWritten,
  RegistryDropped,
  RegistryDeleted,
  AccountsFull,
  AccountsDelta,
  AccountsUnchanged,
  AccountsFailed,
  AccountsWiped,
  AccountsRemoved,
  GlobalRecords,
  GlobalDeleted,
  Issues,
  Errors,
};

inline constexpr std::size_t COUNTER_COUNT = 21;

// "objects_written", ..., "errors".
std::string_view counter_name(Counter c);

struct StatsSnapshot {
  std::array<uint64_t, COUNTER_COUNT> values{};

  uint64_t operator[](Counter c) const { return values[static_cast<std::size_t>(c)]; }

  // An object of the 21 counter names with their values; keys come out in
  // ascending byte order of the names.
  platform::json::Json to_json() const;

  friend bool operator==(const StatsSnapshot&, const StatsSnapshot&) = default;
};

class RunStats {
 public:
  void add(Counter c, uint64_t n) { counters_[static_cast<std::size_t>(c)].fetch_add(n, std::memory_order_relaxed); }
  uint64_t get(Counter c) const { return counters_[static_cast<std::size_t>(c)].load(std::memory_order_relaxed); }
  StatsSnapshot snapshot() const;

 private:
  std::array<std::atomic<uint64_t>, COUNTER_COUNT> counters_{};
};

// Emits the progress event: info, target "progress", message "progress",
// fields run_id and the 21 counters in order. Nothing when info events of
// that target would not be recorded.
void emit_progress(const StatsSnapshot& snapshot, int64_t run_id);

}  // namespace migrate::orchestrator::stats
