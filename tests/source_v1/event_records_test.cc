// Calendar events and event notifications: records spelled out from their
// layout, calendar data laid by the calendar library's archiver, read back
// with and without check values.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "platform/codec/fixed.h"
#include "source_v1/records_groupware.h"
#include "v1/quillet/archived.h"
#include "v1/store/archive.h"

namespace source_v1::records {
namespace {

namespace quillet = v1::quillet;

void put_inline_text(v1::store::Bytes& out, const std::string& text) {
  out.insert(out.end(), text.begin(), text.end());
  out.insert(out.end(), 8 - text.size(), 0xFF);
}
void put_u32(v1::store::Bytes& out, uint32_t v) { platform::codec::put_fixed_le<uint32_t>(out, v); }
void put_u64(v1::store::Bytes& out, uint64_t v) { platform::codec::put_fixed_le<uint64_t>(out, v); }

v1::store::Bytes event_block(v1::store::Bytes payload, bool with_check) {
  if (!with_check) {
    payload.push_back(0x80);
    return payload;
  }
  auto sealed = v1::store::Archive::seal(std::move(payload), SIZE_MAX);
  EXPECT_TRUE(sealed);
  return sealed ? *sealed : v1::store::Bytes{};
}

quillet::ICalendar sample_calendar() {
  quillet::ICalendarEntry uid{*quillet::ICalendarProperty::find("UID"), {},
                              {quillet::ICalendarValue{quillet::ICalendarText{"event-1"}}}};
  quillet::ICalendarEntry summary{*quillet::ICalendarProperty::find("SUMMARY"), {},
                                  {quillet::ICalendarValue{quillet::ICalendarText{"A party"}}}};
  return quillet::ICalendar{{quillet::ICalendarComponent{
      quillet::ICalendarComponentType::known(quillet::ICalendarComponentType::kVevent), {uid, summary}, {}}}};
}

// One resource name ("ev.ics" in calendar 3), uid "u1", display name
// "Party", created 100, modified 200, size 512, the flags, schedule tag 77.
v1::store::Bytes event_record(uint16_t flags) {
  v1::store::Bytes out;
  put_inline_text(out, "ev.ics");
  put_u32(out, 3);
  const auto root = static_cast<int32_t>(out.size());
  platform::codec::put_fixed_le<int32_t>(out, -root);
  put_u32(out, 1);
  put_inline_text(out, "u1");
  out.push_back(1);
  put_inline_text(out, "Party");
  put_u64(out, 0);  // first start
  put_u32(out, 0);  // span
  put_u64(out, 100);
  put_u64(out, 200);
  put_u32(out, 512);
  put_u32(out, 0);  // change hash
  platform::codec::put_fixed_le<uint16_t>(out, flags);
  out.push_back(1);
  put_u32(out, 77);
  return out;
}

// The event's calendar data: the component list, then 40 bytes of further
// event data (empty).
v1::store::Bytes event_data(const quillet::ICalendar& calendar) {
  v1::store::Bytes image;
  quillet::ICalendarArchiver archiver(image);
  auto place = archiver.lay_components(calendar.components);
  EXPECT_TRUE(place);
  EXPECT_TRUE(archiver.put_list(*place));
  image.insert(image.end(), 40, 0);
  return image;
}

// Event 12, changed by "bob", created 5, modified 6, number 99, flags 3;
// empty lists point at the root's start.
v1::store::Bytes notification_record() {
  v1::store::Bytes out;
  out.push_back(1);
  put_u32(out, 12);
  out.push_back(1);
  put_inline_text(out, "bob");
  platform::codec::put_fixed_le<int32_t>(out, -14);
  put_u32(out, 0);
  platform::codec::put_fixed_le<int32_t>(out, -22);
  put_u32(out, 0);
  put_u64(out, 5);
  put_u64(out, 6);
  put_u32(out, 99);
  put_u32(out, 0);
  platform::codec::put_fixed_le<uint16_t>(out, 3);
  return out;
}

v1::store::Bytes notification_data(const quillet::ICalendar& calendar) {
  v1::store::Bytes image;
  quillet::ICalendarArchiver archiver(image);
  auto place = archiver.lay_components(calendar.components);
  EXPECT_TRUE(place);
  image.push_back(1);
  EXPECT_TRUE(archiver.put_list(*place));
  image.insert(image.end(), 18, 0);  // two absent calendars
  return image;
}

TEST(EventRecords, EventReadsBack) {
  const quillet::ICalendar calendar = sample_calendar();
  CalendarEventRecord want;
  want.document_id = 9;
  want.hrefs = {{3, "ev.ics"}};
  want.display_name = "Party";
  want.icalendar = *calendar.to_text();
  want.size = 512;
  want.schedule_tag = 77;
  want.timestamps = {100, 200};
  EXPECT_NE(want.icalendar.find("SUMMARY:A party"), std::string::npos);
  for (bool with_check : {true, false}) {
    // Calendar data carries its check value: the stored-data check refuses
    // the empty lists (all zero) the calendar archiver writes (reported).
    auto page = decode_records(1, model::Collection::CalendarEvent, {{9, event_block(event_record(0), with_check)}},
                               {{9, event_block(event_data(calendar), true)}});
    ASSERT_TRUE(page) << page.error().to_string();
    ASSERT_EQ(page->batch.size(), 1u) << (page->items.empty() ? "" : page->items[0].message);
    const model::SourceObject& o = page->batch.objects[0];
    EXPECT_EQ(std::get<CalendarEventRecord>(o.value), want);
    EXPECT_EQ(o.field_lengths[0], want.icalendar.size());
  }
}

TEST(EventRecords, FlagBitFourAsksForDeadProperties) {
  // Without a store a dead-property read cannot be made: flags bit 4 asks
  // for one, bit 10 alone does not.
  const auto data = event_block(event_data(sample_calendar()), true);
  auto bit10 = decode_records(1, model::Collection::CalendarEvent, {{9, event_block(event_record(0x0400), true)}},
                              {{9, data}});
  ASSERT_TRUE(bit10) << bit10.error().to_string();
  EXPECT_EQ(bit10->batch.size(), 1u);
  auto bit4 = decode_records(1, model::Collection::CalendarEvent, {{9, event_block(event_record(0x0010), true)}},
                             {{9, data}});
  ASSERT_FALSE(bit4);
  EXPECT_EQ(bit4.error().error_class(), model::ErrorClass::Fatal);
}

TEST(EventRecords, NotificationsReadBackAndDirectOnesAreSkipped) {
  const quillet::ICalendar calendar = sample_calendar();
  for (bool with_check : {true, false}) {
    auto page = decode_records(1, model::Collection::CalendarEventNotification,
                               {{4, event_block(notification_record(), with_check)}},
                               {{4, event_block(notification_data(calendar), true)}});
    ASSERT_TRUE(page) << page.error().to_string();
    ASSERT_EQ(page->batch.size(), 1u) << (page->items.empty() ? "" : page->items[0].message);
    CalendarEventNotificationRecord want{4, *calendar.to_text(), 12, std::string("bob"), 3, 99, {5, 6}};
    EXPECT_EQ(std::get<CalendarEventNotificationRecord>(page->batch.objects[0].value), want);
  }
  auto direct = decode_records(1, model::Collection::CalendarEventNotification,
                               {{4, event_block(notification_record(), true)}},
                               {{4, event_block(v1::store::Bytes(27, 0), true)}});
  ASSERT_TRUE(direct) << direct.error().to_string();
  EXPECT_TRUE(direct->batch.empty());
  ASSERT_EQ(direct->items.size(), 1u);
  EXPECT_EQ(direct->items[0].message, "cannot read the v1 object: no v0.16 equivalent: direct calendar notification");
}

TEST(EventRecords, DamagedCalendarDataIsSkipped) {
  v1::store::Bytes data = event_data(sample_calendar());
  auto page = decode_records(1, model::Collection::CalendarEvent, {{9, event_block(event_record(0), true)}},
                             {{9, event_block(v1::store::Bytes(data.begin() + 30, data.end()), false)}});
  ASSERT_TRUE(page) << page.error().to_string();
  EXPECT_TRUE(page->batch.empty());
  ASSERT_EQ(page->items.size(), 1u);
  EXPECT_NE(page->items[0].message.find("Archive access failed"), std::string::npos) << page->items[0].message;
}

}  // namespace
}  // namespace source_v1::records
