// Account rows, cursor rows and the shapes of an account's phase change.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "model/category.h"
#include "state/enums.h"

namespace state {

struct AccountRow {
  uint32_t account_id = 0;
  AccountPhase phase = AccountPhase::Pending;
  std::optional<int64_t> checkpoint;
  // The change-log position a running full copy must reach.
  std::optional<int64_t> full_target;
  uint32_t attempts = 0;
  std::optional<std::string> last_error;
  int64_t updated_at = 0;
  // The per-account categories the last completed copy covers.
  model::CategorySet synced = 0;
  // The run that last started the account afresh.
  std::optional<int64_t> full_run;

  friend bool operator==(const AccountRow&, const AccountRow&) = default;
};

// A resume position of one collection of an account. The collection is a
// model::Collection number (or, for log cursors, a change-log number).
struct CursorRow {
  uint8_t collection = 0;
  CursorMode mode = CursorMode::Full;
  int64_t last_id = 0;

  friend bool operator==(const CursorRow&, const CursorRow&) = default;
};

// The argument of set_account_phase: an account and what happened to it.
struct AccountChange {
  // A full copy begins: phase "containers", no checkpoint, empty category set.
  struct FullStarted {
    int64_t full_target = 0;
    int64_t full_run = 0;
  };
  // Just the phase.
  struct Phase {
    AccountPhase phase = AccountPhase::Pending;
  };
  // Caught up to `checkpoint`: phase "done", transient cursors dropped.
  struct Synced {
    uint32_t synced = 0;
    int64_t checkpoint = 0;
  };
  // Phase "error", one more attempt.
  struct Failed {
    std::string message;
  };
  // The account's target data was wiped: phase "wiped", cursors deleted.
  struct Wiped {
    int64_t full_run = 0;
  };
  // The account left the source: its row and cursors are deleted.
  struct Removed {};

  uint32_t account_id = 0;
  std::variant<FullStarted, Phase, Synced, Failed, Wiped, Removed> shape;
};

}  // namespace state
