// One share-notification row of an account's change log: its change id and
// its stored value, copied between the stores unchanged and never decoded.
#pragma once

#include <cstdint>
#include <vector>

namespace model {

struct ShareNotificationRow {
  uint64_t change_id = 0;
  std::vector<uint8_t> value;
  friend bool operator==(const ShareNotificationRow&, const ShareNotificationRow&) = default;
};

}  // namespace model
