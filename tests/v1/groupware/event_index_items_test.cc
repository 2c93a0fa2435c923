// The index items of a calendar event and the content hash of its first.
#include <gtest/gtest.h>

#include "platform/hash/xxh3.h"
#include "v1/groupware/event_index_items.h"

namespace v1::groupware::calendar {
namespace {

namespace item = v1::common::storage::item;
using namespace v1::quillet;

ICalendarEntry text_entry(std::string_view property, std::string text, std::vector<ICalendarParameter> params = {}) {
  return ICalendarEntry{*ICalendarProperty::find(property), std::move(params), {ICalendarValue{ICalendarText{std::move(text)}}}};
}

ICalendarComponent component_of(uint8_t type, std::vector<ICalendarEntry> entries) {
  return ICalendarComponent{ICalendarComponentType::known(type), std::move(entries), {}};
}

uint64_t hash_of(std::string_view text) { return platform::hash::xxh3_64(text); }

TEST(V1EventIndexItems, ContentHash) {
  const ICalendarParameter text_param{ICalendarParameterName::known(ICalendarParameterName::kCn),
                                      ICalendarParameterValue{ICalendarText{"Ann"}}};
  const ICalendarComponent vcalendar = component_of(ICalendarComponentType::kVcalendar, {text_entry("SUMMARY", "no")});
  // Each calendar is built in a statement of its own: g++ 12 ends the life of
  // nested initializer lists inside an array's aggregate initializer too early.
  const ICalendar todo_beside_vcalendar{
      {vcalendar, component_of(ICalendarComponentType::kVtodo, {text_entry("SUMMARY", "x")})}};
  const ICalendar description_twice{{component_of(
      ICalendarComponentType::kVevent, {text_entry("DESCRIPTION", "d"), text_entry("DESCRIPTION", "d")})}};
  const ICalendar text_parameters{{component_of(
      ICalendarComponentType::kVevent, {text_entry("ATTENDEE", "mailto:a@b", {text_param}),
                                        text_entry("DTSTART", "20240101", {text_param}), text_entry("X-OTHER", "q")})}};
  const ICalendar alarm_only{{component_of(ICalendarComponentType::kValarm, {text_entry("SUMMARY", "x")})}};
  const ICalendar empty{};
  struct Case {
    const char* what;
    const ICalendar* calendar;
    int64_t start;
    uint32_t span;
    uint64_t expected;
  } cases[] = {
      {"a VTODO with SUMMARY x beside a VCALENDAR", &todo_beside_vcalendar, 0, 0, hash_of("x")},
      {"DESCRIPTION twice with one text cancels", &description_twice, 0, 0, 0},
      {"a text parameter of a hashed property counts, of DTSTART not", &text_parameters, 0, 0,
       hash_of("mailto:a@b") ^ hash_of("Ann")},
      {"a VALARM is skipped; the ranges are mixed in", &alarm_only, 40, 2, 42},
      {"range values past the signed range saturate", &empty, std::numeric_limits<int64_t>::max() - 1, 5,
       0x7FFFFFFFFFFFFFFFull},
  };
  for (const Case& c : cases) EXPECT_EQ(event_content_hash(*c.calendar, c.start, c.span), c.expected) << c.what;
}

TEST(V1EventIndexItems, FiveItemsForBothForms) {
  const ICalendar parsed{{component_of(ICalendarComponentType::kVevent, {text_entry("UID", "u1")})}};
  const std::string text = "event text";
  for (const ICalendar* cal : {&parsed, static_cast<const ICalendar*>(nullptr)}) {
    const auto items = event_index_items(EventIndexSource{text, 77, cal, 0, 0});
    ASSERT_EQ(items.size(), 5u);
    EXPECT_EQ(items[0], (v1::common::storage::IndexItem{item::SearchIndex{1, cal ? hash_of("u1") : 0}}));
    EXPECT_EQ(std::get<item::Index>(items[1]).value.to_bytes(), v1::store::Bytes(text.begin(), text.end()));
    EXPECT_EQ(items[2], (v1::common::storage::IndexItem{item::Quota{77}}));
    EXPECT_EQ(items[3], (v1::common::storage::IndexItem{item::LogItem{2, std::nullopt}}));
    EXPECT_EQ(items[4], (v1::common::storage::IndexItem{item::Counter{8}}));
  }
}

}  // namespace
}  // namespace v1::groupware::calendar
