#include "target_v1/groupware/event_time_ranges.h"

#include <gtest/gtest.h>

#include <string>

#include "support/hex.h"
#include "v1/quillet/entry.h"
#include "v1/quillet/parser.h"
#include "v1/quillet/tz.h"
#include "v1/store/codec/bitpack.h"

namespace target_v1::groupware {
namespace {

std::vector<uint32_t> unpack_list(const v1::store::Bytes& bytes) {
  auto it = v1::store::codec::bitpack::BitpackIterator::over_list(bytes);
  std::vector<uint32_t> out;
  while (auto v = it.next()) out.push_back(*v);
  return out;
}

TEST(EventBitpack, WritesFortyConsecutiveValuesAsOneBlockAndEightPlainOnes) {
  std::vector<uint32_t> values;
  for (uint32_t i = 0; i < 40; ++i) values.push_back(i);
  EXPECT_EQ(bitpack_encode(values), support::hex("28 00 20 21 22 23 24 25 26 27"));
}

TEST(EventBitpack, ReadsBackThroughTheStoreReaderForEveryBlockSize) {
  for (std::size_t count : {1u, 2u, 31u, 32u, 33u, 127u, 128u, 200u, 255u, 256u, 300u, 700u}) {
    std::vector<uint32_t> values;
    uint32_t v = 7;
    uint32_t state = static_cast<uint32_t>(count) * 2654435761u;
    for (std::size_t i = 0; i < count; ++i) {
      state = state * 1664525u + 1013904223u;
      v += 1 + (state >> 20);
      values.push_back(v);
    }
    EXPECT_EQ(unpack_list(bitpack_encode(values)), values) << count;
  }
}

std::vector<v1::quillet::ICalendarComponent> parse_components(const std::string& text) {
  v1::quillet::Parser parser(text);
  auto entry = parser.entry();
  auto* calendar = std::get_if<v1::quillet::ICalendar>(&entry.value);
  EXPECT_NE(calendar, nullptr);
  return calendar ? calendar->components : std::vector<v1::quillet::ICalendarComponent>{};
}

std::string one_event(const std::string& lines) {
  return "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:e\r\n" + lines + "END:VEVENT\r\nEND:VCALENDAR\r\n";
}

TEST(EventTimeRanges, PutsASingleEventAtTheBase) {
  const auto utc = expand_time_ranges(
      parse_components(one_event("DTSTART:20260301T100000Z\r\nDTEND:20260301T110000Z\r\n")), 100);
  ASSERT_EQ(utc.ranges.size(), 1u);
  EXPECT_EQ(utc.ranges[0].instances, support::hex("00"));
  EXPECT_EQ(utc.base, 1772359200);
  EXPECT_EQ(utc.first_offset, 0u);
  EXPECT_EQ(utc.span, 3600u);
  EXPECT_EQ(utc.ranges[0].duration, 3600);
  EXPECT_EQ(utc.ranges[0].start_zone, v1::quillet::Tz::from_name("UTC")->index());

  const auto floating = expand_time_ranges(parse_components(one_event("DTSTART:20260301T100000\r\n")), 100);
  ASSERT_EQ(floating.ranges.size(), 1u);
  EXPECT_EQ(floating.ranges[0].start_zone, 0x8000);
  EXPECT_EQ(floating.ranges[0].instances, support::hex("00"));

  const auto east = expand_time_ranges(
      parse_components(one_event("DTSTART;TZID=Europe/Berlin:20260301T100000\r\nDURATION:PT1H\r\n")), 100);
  ASSERT_EQ(east.ranges.size(), 1u);
  EXPECT_EQ(east.base, 1772355600);  // 09:00 UTC, below the local reading
  EXPECT_EQ(east.ranges[0].instances, support::hex("901c"));  // 3600 as LEB128
}

TEST(EventTimeRanges, GroupsADailySeriesAndHonoursTheInstanceLimit) {
  const auto daily = expand_time_ranges(
      parse_components(one_event("DTSTART:20260301T100000Z\r\nDURATION:PT30M\r\nRRULE:FREQ=DAILY;COUNT=40\r\n")),
      1000);
  ASSERT_EQ(daily.ranges.size(), 1u);
  std::vector<uint32_t> offsets;
  for (uint32_t i = 0; i < 40; ++i) offsets.push_back(i * 86400);
  EXPECT_EQ(daily.ranges[0].instances, bitpack_encode(offsets));
  EXPECT_EQ(daily.ranges[0].instances[0], 40);
  EXPECT_EQ(unpack_list(daily.ranges[0].instances), offsets);

  const auto limited = expand_time_ranges(
      parse_components(one_event("DTSTART:20260301T100000Z\r\nRRULE:FREQ=DAILY;COUNT=40\r\n")), 3);
  ASSERT_EQ(limited.ranges.size(), 1u);
  EXPECT_EQ(unpack_list(limited.ranges[0].instances), (std::vector<uint32_t>{0, 86400, 172800}));

  const auto none = expand_time_ranges(parse_components("BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n"), 100);
  EXPECT_TRUE(none.ranges.empty());
  EXPECT_EQ(none.base, 0);
  EXPECT_EQ(none.first_offset, 0u);
  EXPECT_EQ(none.span, 0u);
}

TEST(EventTimeRanges, KeepsTheAlarmsOfComponentsWithInstances) {
  const auto times = expand_time_ranges(
      parse_components(one_event("DTSTART:20260301T100000Z\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\n"
                                 "TRIGGER:-PT15M\r\nEND:VALARM\r\n")),
      100);
  ASSERT_EQ(times.alarms.size(), 1u);
  EXPECT_EQ(times.alarms[0].kind, 0);
  EXPECT_EQ(times.alarms[0].seconds, -900);
}

TEST(EventTimeRanges, CodesToDosByTheirTimeProperties) {
  struct Case {
    const char* lines;
    uint8_t code;
  };
  const Case cases[] = {
      {"DTSTART:20260301T100000Z\r\nDURATION:PT1H\r\n", 1},
      {"DTSTART:20260301T100000Z\r\nDUE:20260302T100000Z\r\n", 2},
      {"DTSTART:20260301T100000Z\r\n", 3},
      {"DUE:20260302T100000Z\r\n", 4},
      {"COMPLETED:20260302T100000Z\r\nCREATED:20260301T100000Z\r\n", 5},
      {"COMPLETED:20260302T100000Z\r\n", 6},
      {"CREATED:20260301T100000Z\r\n", 7},
      {"SUMMARY:nothing\r\n", 0},
  };
  for (const Case& c : cases) {
    const auto components =
        parse_components(std::string("BEGIN:VCALENDAR\r\nBEGIN:VTODO\r\nUID:t\r\n") + c.lines + "END:VTODO\r\nEND:VCALENDAR\r\n");
    ASSERT_EQ(components.size(), 2u);
    EXPECT_EQ(todo_time_code(components, 1), c.code) << c.lines;
  }
}

}  // namespace
}  // namespace target_v1::groupware
