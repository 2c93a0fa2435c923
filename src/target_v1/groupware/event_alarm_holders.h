// The accounts a stored calendar event queued alarm tasks for, read from its
// stored event data (event_record.h): the owner first, then every other
// account whose per-account entry takes the default alerts (a property of
// value 0 with code bit 0) or has alerts of its own (code bit 4), in stored
// order. The clean-up of a previous version and the deletion of an event
// hand this list to the scheduling step that withdraws the tasks.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "v1/groupware/schedule_tasks.h"
#include "v1/store/bytes.h"

namespace target_v1::groupware {

// None when the event data does not read.
std::optional<std::vector<v1::groupware::calendar::schedule::TaskRef>> stored_alarm_holders(
    v1::store::ByteView event_data, uint32_t owner);

}  // namespace target_v1::groupware

#include "model/result.h"
#include "target_v1/groupware/write_existing_pair.h"

namespace target_v1::groupware {

// Before a stored event is replaced: when its record says it had alarms
// (flag 0x20), withdraws the tasks its holders were given (the owner alone
// when the event data is absent). A record or event data that does not open
// fails as an account error.
model::Result<void> clean_up_previous_alarms(const writer::WriteContext& context, writer::ObjectWriteBatch& batch,
                                             uint32_t document_id, const ExistingPair& previous);

}  // namespace target_v1::groupware
