// The global data operations of the version 1 target (model::Target
// write_global, delete_global and write_spam_model) over the writers of
// this folder.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "model/global.h"
#include "model/report_item.h"
#include "model/result.h"
#include "target_v1/global/spam_model.h"
#include "v1/smtp/queue/queued_message.h"
#include "v1/store/store.h"

namespace v1::common {
struct Server;
}

namespace target_v1::global {

// The queue name every copied recipient is queued under: the version 0.16
// message carries none.
inline constexpr v1::smtp::queue::QueueName kCopiedQueueName = {'r', 'e', 'm', 'o', 't', 'e', 0, 0};

// A version 0.16 queued message in the version 1 form. The positional
// fields map in order: number_0 creation time, short_74 port, number_80
// flags, short_100 priority, number_104 size; a recipient's number_8 and
// count_16 its retry schedule, number_24 and count_32 its notification
// schedule, flag_40 the expiry (0: time to live number_48, 1: attempts
// count_44), number_56 its flags. Quota keys of kind 0 (size) and 1
// (count) keep their 16 key bytes as the counter key; kind 2 keeps its
// bytes.
v1::smtp::queue::QueuedMessage to_v1_message(const model::QueuedMessage& message);

// The spam model plan in the version 1 form.
std::vector<spam::SpamBlobUpdate> spam_plan(const std::vector<model::SpamModelUpdate>& plan);

// Writes one page's records: queued messages need `server` (the started
// stage); reports, tasks and the spam model's issues do not; telemetry is
// not yet available.
model::Result<std::vector<model::ReportItem>> write_global(const v1::store::Store& store,
                                                           const v1::common::Server* server,
                                                           std::optional<uint64_t> byte_limit,
                                                           const model::GlobalRecords& records);

// Removes the stored queued messages, reports and tasks of `keys` with
// everything they imply, in one batch; keys without a stored record are
// skipped.
model::Result<std::vector<model::ReportItem>> delete_global(const v1::store::Store& store,
                                                            std::optional<uint64_t> byte_limit,
                                                            const std::vector<model::GlobalRecordKey>& keys);

}  // namespace target_v1::global
