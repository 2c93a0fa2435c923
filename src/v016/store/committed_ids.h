// CommittedIds: what the write of one chunk assigned, in assignment order:
// the change id of every account listed as changed (one per chunk), and the
// counter values returned by AddAndGetCounter operations. Also the change id
// of the account that the chunk's last account selector chose.
#pragma once

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "v016/store/bytes.h"

namespace v016::store {

struct CommittedIds {
  struct ChangeId {
    uint64_t id;
    uint32_t account;
    friend bool operator==(const ChangeId&, const ChangeId&) = default;
  };
  struct CounterValue {
    int64_t value;
    friend bool operator==(const CounterValue&, const CounterValue&) = default;
  };
  using Entry = std::variant<ChangeId, CounterValue>;

  std::optional<uint64_t> current_change_id;
  std::vector<Entry> ids;

  // The change id of the last change-id entry for `account`; without one,
  // "store.unexpected-error" with causedBy and reason "No change ids were
  // created".
  Result<uint64_t> change_id(uint32_t account) const;
  // The counter values in assignment order.
  std::vector<int64_t> counter_values() const;
};

}  // namespace v016::store
