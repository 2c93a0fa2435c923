// The groupware writers reached through the target's entry points, with the
// server stage started: write, report, delete.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>

#include <fmt/format.h>

#include "source_v016/records_groupware.h"
#include "target_v1/writer_target.h"
#include "v1/groupware/schedule_tasks.h"

namespace target_v1 {
namespace {

using test_support::kWriterAccount;
using test_support::WriterTarget;
namespace records = source_v016::records;

TEST(GroupwareEntry, WritesReportsAndDeletesThroughTheTarget) {
  WriterTarget t;
  ASSERT_TRUE(t.target);
  records::Calendar calendar;
  calendar.document_id = 4;
  calendar.name = "Team";
  records::CalendarPreference preference;
  preference.account_id = kWriterAccount;
  preference.name = "Team";
  preference.time_zone = "Atlantis/Capital";
  calendar.preferences = {preference};
  auto batch = model::ObjectBatch::of_kind(model::ObjectKind::Calendar);
  batch.objects.push_back(model::SourceObject(4, false, calendar));

  auto written = t.target->write_objects(kWriterAccount, batch, {}, 0);
  ASSERT_TRUE(written) << written.error().to_string();
  ASSERT_EQ(written->size(), 1u);
  EXPECT_EQ((*written)[0].message, "time zone Atlantis/Capital is unknown to v1, the default time zone applies");
  EXPECT_TRUE(t.stored(model::Collection::Calendar, 4));

  auto again = t.target->write_objects(kWriterAccount, batch, {}, 1);
  ASSERT_TRUE(again) << again.error().to_string();

  auto deleted = t.target->delete_objects(kWriterAccount, model::Collection::Calendar, {4, 5});
  ASSERT_TRUE(deleted) << deleted.error().to_string();
  EXPECT_FALSE(t.stored(model::Collection::Calendar, 4));
}

// With the stage's alarms on (the default): the owner's task is due 45
// minutes from now for a VALARM 15 minutes before a start one hour ahead;
// of two preference entries only the one with alerts is reported, and the
// account that takes default alerts without any calendar giving it some
// gets no task.
TEST(GroupwareEntry, QueuesTheOwnersNextAlarmOfAnEvent) {
  namespace schedule = v1::groupware::calendar::schedule;
  WriterTarget t;
  ASSERT_TRUE(t.target);
  const int64_t now =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  const std::time_t start = static_cast<std::time_t>(now + 3600);
  std::tm utc{};
  gmtime_r(&start, &utc);
  records::CalendarEvent event;
  event.document_id = 9;
  event.hrefs = {{"soon.ics", 4}};
  event.icalendar = fmt::format(
      "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:soon\r\nDTSTART:{:04}{:02}{:02}T{:02}{:02}{:02}Z\r\n"
      "BEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:-PT15M\r\nEND:VALARM\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n",
      utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
  event.preferences = {{30, 0, "BEGIN:VALARM\r\nTRIGGER:-PT5M\r\nEND:VALARM\r\n"}, {31, 1, ""}};
  auto batch = model::ObjectBatch::of_kind(model::ObjectKind::CalendarEvent);
  batch.objects.push_back(model::SourceObject(9, false, event));

  auto written = t.target->write_objects(kWriterAccount, batch, {}, 0);
  ASSERT_TRUE(written) << written.error().to_string();
  ASSERT_EQ(written->size(), 1u);
  EXPECT_EQ((*written)[0].message, "per-user properties and alerts of account 30 are not copied");
  auto owner = schedule::read_task_due(t.target->store(), schedule::task_id(kWriterAccount, 9, {}));
  ASSERT_TRUE(owner && *owner);
  EXPECT_EQ(static_cast<int64_t>((*owner)->due), now + 2700);
  auto other = schedule::read_task_due(
      t.target->store(), schedule::task_id(kWriterAccount, 9, {schedule::TaskRef::Kind::Account, 31}));
  ASSERT_TRUE(other);
  EXPECT_FALSE(*other);
}

}  // namespace
}  // namespace target_v1
