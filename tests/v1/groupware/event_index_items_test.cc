// The index items of a calendar event and the content hash of its first.
#include <gtest/gtest.h>

#include "platform/hash/xxh3.h"
#include "v1/groupware/event_index_items.h"

namespace v1::groupware::calendar {
namespace {

namespace item = v1::common::storage::item;
using namespace v1::quillet;

ICalendarEntry text_entry(std::string_view property, std::string text, std::vector<ICalendarParameter> params = {}) {
  // A name the library does not know (X-...) is an Other property.
  auto name = ICalendarProperty::find(property);
  ICalendarProperty known =
      name ? ICalendarProperty(*name) : ICalendarProperty(ICalendarProperty::named(std::string(property)));
  return ICalendarEntry{std::move(known), std::move(params), {ICalendarValue{ICalendarText{std::move(text)}}}};
}

ICalendarComponent component_of(uint8_t type, std::vector<ICalendarEntry> entries) {
  return ICalendarComponent{ICalendarComponentType::known(type), std::move(entries), {}};
}

uint64_t hash_of(std::string_view text) { return platform::hash::xxh3_64(text); }

TEST(V1EventIndexItems, ContentHash) {
  const ICalendarParameter text_param{ICalendarParameterName::known(ICalendarParameterName::kCn),
                                      ICalendarParameterValue{ICalendarText{"Ann"}}};
  const ICalendarComponent vcalendar = component_of(ICalendarComponentType::kVcalendar, {text_entry("SUMMARY", "no")});
  struct Case {
    const char* what;
    ICalendar calendar;
    int64_t start;
    uint32_t span;
    uint64_t expected;
  } cases[] = {
      {"a VTODO with SUMMARY x beside a VCALENDAR",
       ICalendar{{vcalendar, component_of(ICalendarComponentType::kVtodo, {text_entry("SUMMARY", "x")})}}, 0, 0,
       hash_of("x")},
      {"DESCRIPTION twice with one text cancels",
       ICalendar{{component_of(ICalendarComponentType::kVevent,
                               {text_entry("DESCRIPTION", "d"), text_entry("DESCRIPTION", "d")})}},
       0, 0, 0},
      {"a text parameter of a hashed property counts, of DTSTART not",
       ICalendar{{component_of(ICalendarComponentType::kVevent,
                               {text_entry("ATTENDEE", "mailto:a@b", {text_param}),
                                text_entry("DTSTART", "20240101", {text_param}), text_entry("X-OTHER", "q")})}},
       0, 0, hash_of("mailto:a@b") ^ hash_of("Ann")},
      {"a VALARM is skipped; the ranges are mixed in",
       ICalendar{{component_of(ICalendarComponentType::kValarm, {text_entry("SUMMARY", "x")})}}, 40, 2, 42},
      {"range values past the signed range saturate",
       ICalendar{}, std::numeric_limits<int64_t>::max() - 1, 5, 0x7FFFFFFFFFFFFFFFull},
  };
  for (const Case& c : cases) EXPECT_EQ(event_content_hash(c.calendar, c.start, c.span), c.expected) << c.what;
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
