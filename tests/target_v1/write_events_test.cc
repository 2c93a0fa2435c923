#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "source_v016/records_groupware.h"
#include "support/temp_dir.h"
#include "target_v1/event_record.h"
#include "target_v1/sqlite_target.h"
#include "target_v1/write_context.h"
#include "v1/common/core.h"
#include "v1/common/server.h"
#include "v1/groupware/stored_records.h"
#include "v1/store/value_key.h"

namespace target_v1::groupware {
namespace {

using tw::testing::TempDir;
namespace records = source_v016::records;

constexpr uint32_t kEventAccount = 16;

struct EventTarget {
  TempDir dir;
  v1::store::Store store = test_support::store_with_tables(dir.path() / "v1.sqlite");
  v1::common::Server server;
  model::KeptBlobs kept;
  std::vector<model::ReportItem> items;

  explicit EventTarget(bool alarms) {
    v1::store::build::StoreSet stores{std::nullopt, {}, std::nullopt, v1::store::Registry(store, {}),
                                      store,        std::nullopt, std::nullopt, std::nullopt};
    auto core = std::make_shared<v1::common::Core>(
        v1::common::Core{{}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, std::move(stores)});
    core->groupware.alarm.enable = alarms;
    server.core = std::move(core);
  }
  writer::WriteContext context(uint8_t existing = 0) {
    return writer::WriteContext{store, server, std::nullopt, {kEventAccount, std::nullopt}, kEventAccount, existing,
                                kept, items};
  }
  std::optional<v1::store::Archive> value(uint32_t id, uint8_t field) {
    auto got = store.get_archive(v1::store::ValueKey{kEventAccount, 9, id, v1::store::Property{field}});
    EXPECT_TRUE(got);
    return got ? std::move(*got) : std::nullopt;
  }
  // Any queued task of the account's event `id`.
  bool has_task(uint32_t id) {
    auto got = store.get_archive(v1::store::ValueKey{
        kEventAccount, 9, id,
        v1::store::TaskQueueClass{v1::store::TaskQueueClass::Form::Task, v1::store::TaskId::document(), 0, 0}});
    return got && *got;
  }
};

const char* const kEventWithAlarm =
    "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:meeting\r\nDTSTART:20300101T100000Z\r\nDURATION:PT1H\r\n"
    "BEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:-PT15M\r\nEND:VALARM\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";

model::SourceObject event_object(uint32_t id, std::string text) {
  records::CalendarEvent e;
  e.document_id = id;
  e.hrefs = {{"e.ics", 1}};
  e.icalendar = std::move(text);
  e.timestamps = {10, 20};
  return model::SourceObject(id, false, e);
}

TEST(EventWriter, SkipsWhatDoesNotParseAndWritesTheNextEvent) {
  EventTarget t(false);
  std::vector<model::SourceObject> objects = {event_object(1, "BEGIN:VCARD\r\nFN:x\r\nEND:VCARD\r\n"),
                                              event_object(2, kEventWithAlarm)};
  auto context = t.context();
  ASSERT_TRUE(write_calendar_events(context, objects));
  ASSERT_EQ(t.items.size(), 1u);
  EXPECT_EQ(t.items[0].message, "the iCalendar object does not parse in v1");
  EXPECT_EQ(t.items[0].category, state::ReportCategory::Failed);
  EXPECT_EQ(t.items[0].severity, state::Severity::Error);
  EXPECT_FALSE(t.value(1, 50));
  auto record = t.value(2, 50);
  ASSERT_TRUE(record);
  EXPECT_TRUE(v1::groupware::stored_event_record_size(record->payload));
  const auto& payload = record->payload;
  const std::size_t root = payload.size() - 68;
  EXPECT_EQ(std::string(payload.begin() + root + 8, payload.begin() + root + 15), "meeting");
  // Alarms switched off: the event keeps its alarm flag, no task is queued.
  EXPECT_EQ(payload[root + 61] & 0x20, 0x20);
  EXPECT_FALSE(t.has_task(2));
  EXPECT_TRUE(t.value(2, 1));
}

TEST(EventWriter, ReportsOnlyTheAccountWhosePreferencesHoldData) {
  EventTarget t(false);
  model::SourceObject object = event_object(3, kEventWithAlarm);
  auto& event = std::any_cast<records::CalendarEvent&>(object.value);
  event.preferences = {{30, 0, "BEGIN:VALARM\r\nTRIGGER:-PT5M\r\nEND:VALARM\r\n"}, {31, 1, ""}};
  std::vector<model::SourceObject> objects = {object};
  auto context = t.context();
  ASSERT_TRUE(write_calendar_events(context, objects));
  ASSERT_EQ(t.items.size(), 1u);
  EXPECT_EQ(t.items[0].message, "per-user properties and alerts of account 30 are not copied");
  EXPECT_EQ(t.items[0].category, state::ReportCategory::Dropped);
  EXPECT_EQ(t.items[0].severity, state::Severity::Warning);
  auto data = t.value(3, 1);
  ASSERT_TRUE(data);
  const auto& bytes = data->payload;
  const std::size_t root = bytes.size() - kEventDataRoot;
  EXPECT_EQ(bytes[root + 44], 1);  // one user entry: account 31
}

TEST(EventWriter, LeavesTheNextAlarmToTheComputationStillToCome) {
  EventTarget t(true);
  std::vector<model::SourceObject> objects = {
      event_object(4, "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:plain\r\nDTSTART:20300101T100000Z\r\nEND:VEVENT\r\n"
                      "END:VCALENDAR\r\n")};
  auto plain = t.context();
  ASSERT_TRUE(write_calendar_events(plain, objects)) << "nothing can fire";
  EXPECT_TRUE(t.value(4, 50));

  objects = {event_object(5, kEventWithAlarm)};
  auto with_alarm = t.context();
  auto written = write_calendar_events(with_alarm, objects);
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().error_class(), model::ErrorClass::Fatal);
  EXPECT_FALSE(t.value(5, 50));
}

TEST(EventWriter, RewritesAStoredEvent) {
  EventTarget t(false);
  std::vector<model::SourceObject> objects = {event_object(6, kEventWithAlarm)};
  auto first = t.context(0);
  ASSERT_TRUE(write_calendar_events(first, objects));
  auto second = t.context(1);
  ASSERT_TRUE(write_calendar_events(second, objects));
  EXPECT_TRUE(t.value(6, 50));
}

}  // namespace
}  // namespace target_v1::groupware
