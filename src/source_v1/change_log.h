// Reading the change log of a version 1 store (subspace "l", keys
// [account:4be][log collection][change id:8be]) and its share notifications
// (the same layout under log collection 9).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "model/log_kind.h"
#include "model/result.h"
#include "model/share_notification.h"
#include "source_v1/change_set.h"
#include "v1/store/store.h"

namespace source_v1 {

// A row whose stored value has zero bytes.
struct EmptyRow {
  friend bool operator==(const EmptyRow&, const EmptyRow&) = default;
};

struct ChangeLogRow {
  uint64_t change_id = 0;
  model::LogKind collection = model::LogKind::Email;
  std::variant<EmptyRow, DecodedChangeSet, VanishedItems> content;
  // Bytes at the end of a VanishedEmail value left unread because it ends
  // inside a group's first number (0 for every other row).
  std::size_t unread_bytes = 0;
  friend bool operator==(const ChangeLogRow&, const ChangeLogRow&) = default;
};

// The rows of (account, collection) with after < change id <= up_to,
// ascending, at most max(limit, 1). An empty value is EmptyRow for every
// collection; change sets use paired item ids for Email only. A
// VanishedEmail value cut inside a group's first number keeps the pairs
// before the cut and counts the rest in `unread_bytes`. The first row
// that does not decode fails the call with "invalid v1 data: changelog row
// {id} of {name} for account {a}". ShareNotification is refused (fatal).
model::Result<std::vector<ChangeLogRow>> read_change_rows(const v1::store::Store& store, uint32_t account_id,
                                                          model::LogKind collection, uint64_t after,
                                                          uint64_t up_to, uint64_t limit);

// The greatest change id of (account, collection) at or below `at_most`.
model::Result<std::optional<uint64_t>> last_change_id(const v1::store::Store& store, uint32_t account_id,
                                                      model::LogKind collection, uint64_t at_most);

// Share-notification rows with id above `after` (all when absent),
// ascending, at most max(limit, 1), payloads as stored.
model::Result<std::vector<model::ShareNotificationRow>> read_share_notifications(const v1::store::Store& store,
                                                                                uint32_t account_id,
                                                                                std::optional<uint64_t> after,
                                                                                uint64_t limit);

}  // namespace source_v1
