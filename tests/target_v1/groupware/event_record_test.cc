#include "target_v1/groupware/event_alarm_holders.h"
#include "target_v1/groupware/event_record.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/codec/fixed.h"
#include "support/hex.h"
#include "v1/groupware/index_items.h"
#include "v1/groupware/stored_records.h"
#include "v1/quillet/archived.h"
#include "v1/quillet/entry.h"
#include "v1/quillet/parser.h"

namespace target_v1::groupware {
namespace {

std::vector<v1::quillet::ICalendarComponent> event_components(const std::string& text) {
  v1::quillet::Parser parser(text);
  auto entry = parser.entry();
  auto* calendar = std::get_if<v1::quillet::ICalendar>(&entry.value);
  EXPECT_NE(calendar, nullptr);
  return calendar ? calendar->components : std::vector<v1::quillet::ICalendarComponent>{};
}

TEST(EventRecordArchive, LaysTheRootAsStored) {
  CalendarEventRecord record;
  record.uid = "u";
  record.first_start = 1;
  record.span = 2;
  record.created = 3;
  record.modified = 4;
  record.size = 5;
  record.change_hash = 6;
  record.flags = 7;
  record.schedule_tag = 8;
  auto archive = record.archive();
  ASSERT_TRUE(archive);
  EXPECT_EQ(*archive, support::hex("0000000000000000"        // no names
                                   "75ffffffffffffff"        // uid "u"
                                   "00 0000000000000000"     // no display name
                                   "0100000000000000 02000000 0300000000000000 0400000000000000"
                                   "05000000 06000000 0700"  // size, change hash, flags
                                   "01 08000000"));          // schedule tag
}

TEST(EventRecordArchive, ReadsBackThroughTheStoredRecordReaders) {
  CalendarEventRecord record;
  record.names = {{"event-one.ics", 3}, {"b.ics", 4}};
  record.uid = "a-uid-longer-than-eight-bytes";
  record.display_name = "Planning meeting";
  record.size = 1234;
  auto archive = record.archive();
  ASSERT_TRUE(archive);
  EXPECT_EQ(v1::groupware::stored_event_record_size(*archive), 1234u);
  auto items = v1::groupware::calendar_event_index_items(*archive);
  ASSERT_TRUE(items);
  const auto* uid = std::get_if<v1::common::storage::item::Index>(&(*items)[1]);
  ASSERT_NE(uid, nullptr);
  const auto bytes = uid->value.to_bytes();
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), record.uid);

  CalendarEventRecord dead_only = record;
  dead_only.flags = 0x410;
  EXPECT_EQ(dead_only.field_hash(), record.field_hash());
  dead_only.flags = 0x20;
  EXPECT_NE(dead_only.field_hash(), record.field_hash());
}

TEST(EventDataArchive, KeepsComponentsRangesAlarmsAndUsers) {
  const auto components = event_components(
      "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:e\r\nDTSTART:20260301T100000Z\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\n"
      "TRIGGER:-PT15M\r\nEND:VALARM\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
  const EventTimes times = expand_time_ranges(components, 10);
  ASSERT_EQ(times.ranges.size(), 1u);
  ASSERT_EQ(times.alarms.size(), 1u);
  EventData data{&components, &times, {{9, 1700000000, {{0, 3}}}}};
  auto archive = archive_event_data(data);
  ASSERT_TRUE(archive);
  ASSERT_GE(archive->size(), kEventDataRoot);
  const std::size_t root = archive->size() - kEventDataRoot;
  auto read = v1::quillet::read_archived_icalendar(std::span<const uint8_t>(archive->data(), root + 8));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->components, components);
  using platform::codec::decode_fixed_le;
  EXPECT_EQ(decode_fixed_le<int64_t>(archive->data() + root + 24), times.base);
  EXPECT_EQ(decode_fixed_le<uint32_t>(archive->data() + root + 36), times.span);
  // The alarm: its indexes, kind 0, -900 seconds, no e-mail.
  const auto alarm_at = static_cast<std::size_t>(root + 16 + decode_fixed_le<int32_t>(archive->data() + root + 16));
  EXPECT_EQ(std::vector<uint8_t>(archive->begin() + alarm_at, archive->begin() + alarm_at + 15),
            support::hex("0200 0100 00 00000000 7cfcffff 0000"));
  // The user entry: account, value, one property of value 0 and code 3.
  const auto user_at = static_cast<std::size_t>(root + 40 + decode_fixed_le<int32_t>(archive->data() + root + 40));
  EXPECT_EQ(decode_fixed_le<uint32_t>(archive->data() + user_at), 9u);
  EXPECT_EQ(decode_fixed_le<int64_t>(archive->data() + user_at + 4), 1700000000);
  const auto property_at =
      static_cast<std::size_t>(user_at + 12 + decode_fixed_le<int32_t>(archive->data() + user_at + 12));
  EXPECT_EQ(decode_fixed_le<uint16_t>(archive->data() + property_at + 4), 3);
}

TEST(EventFlags, SetsTheDerivedBitsAndKeepsTheOthers) {
  struct Case {
    const char* body;
    bool default_alerts;
    uint16_t in;
    uint16_t want;
  };
  const Case cases[] = {
      {"BEGIN:VEVENT\r\nUID:a\r\nDTSTART:20260301T100000Z\r\nEND:VEVENT\r\n", false, 0x410, 0x410},
      {"BEGIN:VEVENT\r\nUID:a\r\nDTSTART:20260301T100000\r\nEND:VEVENT\r\n", false, 0, 0x800},
      {"BEGIN:VTODO\r\nUID:a\r\nSUMMARY:open\r\nEND:VTODO\r\n", false, 0x1E0, 0x200},
      {"BEGIN:VEVENT\r\nUID:a\r\nCLASS:PRIVATE\r\nDTSTART:20260301T100000Z\r\nEND:VEVENT\r\n"
       "BEGIN:VEVENT\r\nUID:b\r\nCLASS:CONFIDENTIAL\r\nDTSTART:20260301T100000Z\r\nEND:VEVENT\r\n",
       false, 0, 0x80},
      {"BEGIN:VEVENT\r\nUID:a\r\nCLASS:X-OWN\r\nDTSTART:20260301T100000Z\r\nEND:VEVENT\r\n", false, 0, 0x40},
      {"BEGIN:VEVENT\r\nUID:a\r\nDTSTART:20260301T100000Z\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:-PT5M\r\n"
       "END:VALARM\r\nEND:VEVENT\r\n",
       false, 0, 0x20},
      {"BEGIN:VEVENT\r\nUID:a\r\nDTSTART:20260301T100000Z\r\nEND:VEVENT\r\n", true, 0, 0x120},
  };
  for (const Case& c : cases) {
    const auto components = event_components(std::string("BEGIN:VCALENDAR\r\n") + c.body + "END:VCALENDAR\r\n");
    const EventTimes times = expand_time_ranges(components, 10);
    EventData data{&components, &times, {}};
    if (c.default_alerts) data.users.push_back({5, 0, {{0, 3}}});
    EXPECT_EQ(event_flags(c.in, data), c.want) << c.body;
  }
}

TEST(EventUid, TakesTheFirstSchedulingComponentWithOne) {
  EXPECT_EQ(event_uid(event_components("BEGIN:VCALENDAR\r\nBEGIN:VTIMEZONE\r\nTZID:x\r\nEND:VTIMEZONE\r\n"
                                       "BEGIN:VEVENT\r\nDTSTART:20260301T100000Z\r\nEND:VEVENT\r\n"
                                       "BEGIN:VTODO\r\nUID:todo-uid\r\nEND:VTODO\r\nEND:VCALENDAR\r\n")),
            "todo-uid");
  EXPECT_EQ(event_uid(event_components("BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n")), "");
}

}  // namespace
}  // namespace target_v1::groupware

namespace target_v1::groupware {
namespace {

TEST(StoredAlarmHolders, TakesTheOwnerAndTheAccountsWithAlerts) {
  using v1::groupware::calendar::schedule::TaskRef;
  const std::vector<v1::quillet::ICalendarComponent> components;
  const EventTimes times;
  EventData data{&components, &times,
                 {{30, 0, {{0, 0x1}}},     // the owner's own entry: never a second holder
                  {31, 0, {{2, 0x1}}},     // default alerts of one instance only: no
                  {32, 0, {{2, 0x11}}},    // alerts of its own: yes
                  {33, 0, {{0, 0x3}}},     // default alerts: yes
                  {34, 0, {}}}};
  auto archive = archive_event_data(data);
  ASSERT_TRUE(archive);
  auto holders = stored_alarm_holders(*archive, 30);
  ASSERT_TRUE(holders);
  EXPECT_EQ(*holders, (std::vector<TaskRef>{{TaskRef::Kind::Owner, 0}, {TaskRef::Kind::Account, 32},
                                            {TaskRef::Kind::Account, 33}}));
  EXPECT_FALSE(stored_alarm_holders(v1::store::ByteView(archive->data(), 10), 30));
}

}  // namespace
}  // namespace target_v1::groupware
