// The account's change log and share notifications in the version 1 target,
// as the change-log replay writes them (subspace 'l'):
//
//   change-log row       'l'  A kind:1 change_id:8be  -> value
//   share notification   'l'  A 09 change_id:8be      -> stored value, unchanged
//
// A row's value by its kind and content:
//   every list empty                  empty value (any kind but 9)
//   kinds 0 to 8, some list filled    a change set (v1/store/change_set.h): the
//                                     containers inserted, updated and deleted
//                                     as sets 0, 1 and 3, the items inserted,
//                                     updated and deleted as sets 4, 5 and 6,
//                                     item ids as pairs for kind 0 (Email)
//   kind 251, only `deleted` filled   the vanished e-mails as a numbered list,
//                                     each id a container in the high and an
//                                     item in the low 32 bits
//   kinds 252 to 254, only names      the vanished names front-coded in their
//                                     order: len bytes { prefix len bytes }*
// Kind 9 fails with "log collection 9 cannot be written as a change log row";
// anything else (lists a vanished kind cannot hold, names beside ids or in a
// kind without names, a name that is not UTF-8, an unknown kind) with
// "change log row {id} of collection {n} has the wrong shape". Both are
// account errors, raised before anything is written.
//
// Every write is one batch selecting the account, cut into transactions when
// it holds more than 1000 operations or 5000000 bytes; writing the same rows
// again stores the same values.
#pragma once

#include <cstdint>
#include <vector>

#include "model/log_kind.h"
#include "model/result.h"
#include "model/share_notification.h"
#include "model/source_types.h"
#include "v1/store/bytes.h"
#include "v1/store/store.h"

namespace target_v1::change_log {

// The stored value of `row` under `kind`, or the account error above.
model::Result<v1::store::Bytes> log_row_value(model::LogKind kind, const model::LogRow& row);

model::Result<void> apply_log_entries(const v1::store::Store& store, uint32_t account_id, model::LogKind kind,
                                      const std::vector<model::LogRow>& rows);

model::Result<void> write_share_notifications(const v1::store::Store& store, uint32_t account_id,
                                              const std::vector<model::ShareNotificationRow>& rows);

// Deletes the account's share notifications whose change id is not in
// `keep` (ascending); writes nothing when every stored one is kept.
model::Result<void> retain_share_notifications(const v1::store::Store& store, uint32_t account_id,
                                               const std::vector<uint64_t>& keep);

}  // namespace target_v1::change_log
