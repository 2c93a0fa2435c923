#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <string>

#include <fmt/format.h>

#include "source_v016/records_groupware.h"
#include "support/temp_dir.h"
#include "target_v1/groupware/event_record.h"
#include "target_v1/sqlite_target.h"
#include "target_v1/write_context.h"
#include "v1/common/core.h"
#include "v1/common/server.h"
#include "v1/groupware/schedule_tasks.h"
#include "v1/groupware/stored_objects.h"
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
  EXPECT_EQ(t.items[0].category, model::ReportCategory::Failed);
  EXPECT_EQ(t.items[0].severity, model::Severity::Error);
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
  auto& event = std::get<records::CalendarEvent>(object.value);
  event.preferences = {{30, 0, "BEGIN:VALARM\r\nTRIGGER:-PT5M\r\nEND:VALARM\r\n"}, {31, 1, ""}};
  std::vector<model::SourceObject> objects = {object};
  auto context = t.context();
  ASSERT_TRUE(write_calendar_events(context, objects));
  ASSERT_EQ(t.items.size(), 1u);
  EXPECT_EQ(t.items[0].message, "per-user properties and alerts of account 30 are not copied");
  EXPECT_EQ(t.items[0].category, model::ReportCategory::Dropped);
  EXPECT_EQ(t.items[0].severity, model::Severity::Warning);
  auto data = t.value(3, 1);
  ASSERT_TRUE(data);
  const auto& bytes = data->payload;
  const std::size_t root = bytes.size() - kEventDataRoot;
  EXPECT_EQ(bytes[root + 44], 1);  // one user entry: account 31
}

// An event starting `start` seconds from now whose one VALARM fires 15
// minutes before it.
std::string event_starting_at(int64_t start) {
  const std::time_t t = static_cast<std::time_t>(start);
  std::tm utc{};
  gmtime_r(&t, &utc);
  return fmt::format(
      "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:soon\r\nDTSTART:{:04}{:02}{:02}T{:02}{:02}{:02}Z\r\nDURATION:PT1H\r\n"
      "BEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:-PT15M\r\nEND:VALARM\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n",
      utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
}

int64_t seconds_now() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::optional<uint64_t> task_due(EventTarget& t, uint32_t id, v1::groupware::calendar::schedule::TaskRef ref = {}) {
  namespace schedule = v1::groupware::calendar::schedule;
  auto due = schedule::read_task_due(t.store, schedule::task_id(kEventAccount, id, ref));
  EXPECT_TRUE(due) << due.error().to_string();
  if (!due || !*due) return std::nullopt;
  return (*due)->due;
}

TEST(EventWriter, GivesTheOwnerTheNextAlarmWhenAlarmsAreOn) {
  const struct {
    bool alarms;
    bool task;
  } cases[] = {{true, true}, {false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.alarms);
    EventTarget t(c.alarms);
    const int64_t now = seconds_now();
    std::vector<model::SourceObject> objects = {
        event_object(4, "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:plain\r\nDTSTART:20300101T100000Z\r\nEND:VEVENT\r\n"
                        "END:VCALENDAR\r\n"),
        event_object(5, event_starting_at(now + 3600))};
    auto context = t.context();
    ASSERT_TRUE(write_calendar_events(context, objects));
    EXPECT_TRUE(t.value(4, 50));
    EXPECT_FALSE(task_due(t, 4)) << "nothing can fire";
    ASSERT_TRUE(t.value(5, 50));
    const auto due = task_due(t, 5);
    ASSERT_EQ(due.has_value(), c.task);
    if (due) {
      EXPECT_EQ(static_cast<int64_t>(*due), now + 2700);  // 45 minutes from now
    }
  }
}

// The calendar of the events, with the given preference entries.
void store_calendar(EventTarget& t, std::vector<v1::groupware::CalendarPreferences> preferences) {
  v1::groupware::Calendar calendar;
  calendar.name = "work";
  calendar.preferences = std::move(preferences);
  v1::store::WriteBatch batch;
  batch.with_account_id(kEventAccount);
  batch.with_collection(8);
  batch.with_document(1);
  ASSERT_TRUE(v1::groupware::Calendar::store_archive(std::move(calendar), batch));
  ASSERT_TRUE(t.store.commit(batch));
}

TEST(EventWriter, DefaultAlertsOfTheCalendarReachTheAccountsThatTakeThem) {
  namespace gw = v1::groupware;
  using Kind = gw::calendar::schedule::TaskRef::Kind;
  EventTarget t(true);
  v1::quillet::ICalendarDuration ten_minutes;
  ten_minutes.neg = true;
  ten_minutes.minutes = 10;
  v1::quillet::ICalendarDuration one_day = ten_minutes;
  one_day.minutes = 0;
  one_day.days = 1;
  gw::CalendarPreferences reader;
  reader.account_id = 31;
  reader.flags = 1;  // receives alarms
  // With a time of day (bit 0); the all-day alert does not apply to a timed
  // event.
  reader.default_alerts = {{"timed", ten_minutes, 0x1}, {"all-day", one_day, 0x0}};
  gw::CalendarPreferences muted = reader;
  muted.account_id = 32;
  muted.flags = 0;
  store_calendar(t, {reader, muted});

  const int64_t now = seconds_now();
  model::SourceObject object = event_object(8, event_starting_at(now + 3600));
  auto& event = std::get<records::CalendarEvent>(object.value);
  event.preferences = {{32, 1, ""}, {31, 1, ""}};
  std::vector<model::SourceObject> objects = {object};
  auto context = t.context();
  ASSERT_TRUE(write_calendar_events(context, objects));
  EXPECT_EQ(task_due(t, 8), static_cast<uint64_t>(now + 2700));
  EXPECT_EQ(task_due(t, 8, {Kind::Account, 31}), static_cast<uint64_t>(now + 3000));
  EXPECT_FALSE(task_due(t, 8, {Kind::Account, 32})) << "its preferences say it receives no alarms";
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

// The rows queued for the search index (every index, every account).
std::size_t queued_search_documents(EventTarget& t) {
  const v1::store::ValueClass cls = v1::store::SearchClass{v1::store::SearchDocument{}};
  std::size_t count = 0;
  v1::store::IterateParams p;
  p.subspace = cls.subspace();
  p.begin = {0x00};
  p.end = v1::store::Bytes(64, 0xFF);
  auto scanned = t.store.iterate(p, [&](v1::store::ByteView, v1::store::ByteView) -> v1::store::Result<bool> {
    ++count;
    return true;
  });
  EXPECT_TRUE(scanned);
  return count;
}

// The stored version's searchable content is rebuilt from its event data:
// an unchanged rewrite queues nothing for the search index, a changed text
// queues the event again.
TEST(EventWriter, RequeuesForSearchOnlyWhatChanged) {
  EventTarget t(false);
  std::vector<model::SourceObject> objects = {event_object(11, kEventWithAlarm)};
  auto first = t.context(0);
  ASSERT_TRUE(write_calendar_events(first, objects));
  const std::size_t written = queued_search_documents(t);
  EXPECT_GE(written, 1u);

  auto same = t.context(1);
  ASSERT_TRUE(write_calendar_events(same, objects));
  EXPECT_EQ(queued_search_documents(t), written);

  std::string changed = kEventWithAlarm;
  changed.replace(changed.find("UID:meeting"), 11, "UID:meeting\r\nSUMMARY:Budget");
  objects = {event_object(11, changed)};
  auto other = t.context(1);
  ASSERT_TRUE(write_calendar_events(other, objects));
  EXPECT_EQ(queued_search_documents(t), written + 1);
}

// A stored record without a check value beside stored event data has no
// version to assert: the event is written over it.
TEST(EventWriter, WritesOverARecordWithoutCheckValue) {
  EventTarget t(false);
  std::vector<model::SourceObject> objects = {event_object(10, kEventWithAlarm)};
  auto first = t.context(0);
  ASSERT_TRUE(write_calendar_events(first, objects));
  auto record = t.value(10, 50);
  ASSERT_TRUE(record);
  v1::store::Bytes bare = record->payload;
  bare.push_back(0x80);  // the value marker alone: no check value, no number
  v1::store::WriteBatch batch;
  batch.with_account_id(kEventAccount);
  batch.with_collection(9);
  batch.with_document(10);
  batch.set(v1::store::Property{50}, std::move(bare));
  ASSERT_TRUE(t.store.commit(batch));
  auto bare_read = t.value(10, 50);
  ASSERT_TRUE(bare_read);
  ASSERT_EQ(bare_read->form, 2);

  auto again = t.context(1);
  auto written = write_calendar_events(again, objects);
  ASSERT_TRUE(written) << written.error().to_string();
  auto rewritten = t.value(10, 50);
  ASSERT_TRUE(rewritten);
  EXPECT_NE(rewritten->form, 2);
  EXPECT_EQ(rewritten->payload, record->payload);
}

}  // namespace
}  // namespace target_v1::groupware
