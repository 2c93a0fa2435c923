// The queued tasks that fire a calendar event's alarms: one per alarm entry
// (an account's next alarm of the event), added to the batch that stores the
// event, after its values and index items.
//
//   e-mail alarm        -> CalendarAlarmEmail (instance start, end and zones)
//   notification alarm  -> CalendarAlarmNotification
//   alarmId   := source << 16 | identifier     eventId := component index
//   key       := the event document's task (owner) or the hashed task of the
//                other account; the batch fills documentId
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "v1/store/store_error.h"
#include "v1/store/write_batch.h"

namespace target_v1::groupware {

struct AlarmEntry {
  bool email = false;
  std::optional<int64_t> recurrence_id;
  int64_t event_start = 0;  // e-mail alarms only
  int64_t event_end = 0;
  uint16_t start_zone = 0x8000;
  uint16_t end_zone = 0x8000;
  uint32_t holder_kind = 0;  // 0 the owner, 1 another account
  uint32_t holder_account = 0;
  int64_t due = 0;
  uint16_t source = 0;      // 0 the event's alarms, 1 own alerts, 2 default alerts
  uint16_t identifier = 0;  // the alarm's identifier within its source
  uint16_t component = 0;
};

// Queues one task per entry for the batch's current account and document,
// created at `now`. Fails with "store.unexpected-error" when the batch has
// no account or no document selected.
v1::store::Result<void> schedule_alarm_tasks(v1::store::WriteBatch& batch, const std::vector<AlarmEntry>& entries,
                                             int64_t now);

}  // namespace target_v1::groupware
