#include "target_v1/groupware/alarm_tasks.h"

#include <memory>

#include "v1/registry/schema/task.h"
#include "v1/store/registry/registry_task.h"

namespace target_v1::groupware {

v1::store::Result<void> schedule_alarm_tasks(v1::store::WriteBatch& batch, const std::vector<AlarmEntry>& entries,
                                             int64_t now) {
  namespace schema = v1::registry::schema;
  for (const AlarmEntry& entry : entries) {
    if (!batch.account()) {
      return std::unexpected(v1::store::unexpected_error("No account is set for an alarm task.", TW_TRC_LOCATION));
    }
    const uint32_t account = *batch.account();
    schema::TaskStatus status;
    status.variant = schema::TaskStatus::kPending;
    status.pending.createdAt = now;
    status.pending.due = entry.due;
    const uint64_t alarm_id = (uint64_t{entry.source} << 16) | entry.identifier;
    const std::optional<uint64_t> target =
        entry.holder_kind == 0 ? std::nullopt : std::optional<uint64_t>(entry.holder_account);

    schema::Task task;
    if (entry.email) {
      task.variant = schema::Task::kCalendarAlarmEmail;
      auto& body = task.calendarAlarmEmail;
      body.alarmId = alarm_id;
      body.eventId = entry.component;
      body.eventStart = entry.event_start;
      body.eventEnd = entry.event_end;
      body.eventStartTz = entry.start_zone;
      body.eventEndTz = entry.end_zone;
      body.targetAccountId = target;
      body.recurrenceId = entry.recurrence_id;
      body.accountId = account;
      body.status = status;
    } else {
      task.variant = schema::Task::kCalendarAlarmNotification;
      auto& body = task.calendarAlarmNotification;
      body.alarmId = alarm_id;
      body.eventId = entry.component;
      body.recurrenceId = entry.recurrence_id;
      body.targetAccountId = target;
      body.accountId = account;
      body.status = status;
    }
    auto document = batch.current_document();
    if (!document) return std::unexpected(std::move(document.error()));
    const v1::store::TaskId key = (entry.holder_kind & 1) != 0 ? v1::store::TaskId::hashed(entry.holder_account)
                                                               : v1::store::TaskId::document();
    batch.schedule_task(key, std::make_unique<v1::store::registry::RegistryTask>(std::move(task)),
                        v1::store::TaskDocument::with_document(document->value));
  }
  return {};
}

}  // namespace target_v1::groupware
