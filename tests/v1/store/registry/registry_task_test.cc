// A registry task in the store's task queue: its kind and schedule, its
// document id, its stored value and its size estimate.
#include <gtest/gtest.h>

#include "v1/registry/object.h"
#include "v1/store/registry/registry_task.h"
#include "v1/store/write_batch.h"

namespace v1::store::registry {
namespace {

using v1::registry::schema::Task;
using v1::registry::schema::TaskStatus;

Task dmarc_report_with(TaskStatus status) {
  Task t{};
  t.variant = Task::kDmarcReport;
  t.dmarcReport.reportId = 5;
  t.dmarcReport.status = std::move(status);
  return t;
}

TaskStatus status_of(std::uint16_t variant, std::int64_t due) {
  TaskStatus s{};
  s.variant = variant;
  s.pending = {1, due};
  s.retry = {1, due, 2, 1, "r"};
  s.failed = {1, due, 2, "f"};
  s.stalled = {1, due, 9, 1, "s"};
  return s;
}

std::vector<const OpValue*> registry_task_values(const WriteBatch& b) {
  std::vector<const OpValue*> out;
  for (const auto& op : b.ops())
    if (const auto* v = std::get_if<OpValue>(&op)) out.push_back(v);
  return out;
}

TEST(RegistryTaskTest, TheStatusVariantIsTheFormAndAFailedTaskHasNoDueTime) {
  struct Case {
    std::uint16_t status;
    TaskSchedule expected;
  };
  const Case cases[] = {
      {TaskStatus::kPending, {0, 100}},
      {TaskStatus::kRetry, {1, 100}},
      {TaskStatus::kFailed, {2, std::nullopt}},
      {TaskStatus::kStalled, {3, 100}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    const RegistryTask task(dmarc_report_with(status_of(c.status, 100)));
    EXPECT_EQ(task.kind(), Task::kDmarcReport);
    EXPECT_EQ(task.schedule().form, c.expected.form);
    EXPECT_EQ(task.schedule().due, c.expected.due);
  }
}

TEST(RegistryTaskTest, ARetryIsQueuedWithItsStoredValueAndTheDueValue01) {
  const Task t = dmarc_report_with(status_of(TaskStatus::kRetry, 0x10));
  WriteBatch b;
  b.schedule_task(TaskId::explicit_id(0x1122334455667788ull), std::make_unique<RegistryTask>(t),
                  TaskDocument::as_is());
  const auto values = registry_task_values(b);
  ASSERT_EQ(values.size(), 2u);
  EXPECT_EQ(std::get<OpSet>(values[0]->op).bytes, v1::registry::Object::from(t).encode());
  EXPECT_EQ(std::get<OpSet>(values[1]->op).bytes, (Bytes{0x01}));
  EXPECT_EQ(b.task_kinds, 1u << Task::kDmarcReport);
}

TEST(RegistryTaskTest, DocumentIdsOfTheCalendarTasks) {
  for (const std::uint16_t variant : {Task::kCalendarAlarmEmail, Task::kCalendarAlarmNotification,
                                      Task::kCalendarItipMessage}) {
    SCOPED_TRACE(variant);
    Task t{};
    t.variant = variant;
    RegistryTask task(t);
    ASSERT_TRUE(is_document_task(task.kind()));
    task.set_document_id(9);
    const auto& held = task.task();
    const std::uint64_t document = variant == Task::kCalendarAlarmEmail          ? held.calendarAlarmEmail.documentId
                                   : variant == Task::kCalendarAlarmNotification ? held.calendarAlarmNotification.documentId
                                                                                 : held.calendarItipMessage.documentId;
    EXPECT_EQ(document, 9u);
    // A copy keeps what the original holds, and the copy's changes stay its own.
    auto copy = task.clone();
    copy->set_document_id(10);
    EXPECT_EQ(static_cast<const RegistryTask&>(*copy).task().variant, variant);
    Bytes original, copied;
    task.encode(original);
    copy->encode(copied);
    EXPECT_NE(original, copied);
  }
}

TEST(RegistryTaskTest, SizeEstimates) {
  EXPECT_EQ(RegistryTask(dmarc_report_with(status_of(TaskStatus::kPending, 1))).size_hint(), 64u);
  Task t{};
  t.variant = Task::kCalendarItipMessage;
  t.calendarItipMessage.messages.push_back({0, {"from", {"to"}, true, "BEGIN:VCALENDAR", "Lunch"}});
  t.calendarItipMessage.messages.push_back({1, {"f", {}, false, "ics", ""}});
  EXPECT_EQ(RegistryTask(t).size_hint(), 15u + 5u + 3u);
  t.calendarItipMessage.messages.clear();
  EXPECT_EQ(RegistryTask(t).size_hint(), 0u);
}

}  // namespace
}  // namespace v1::store::registry
