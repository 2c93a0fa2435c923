// Wall seconds, timestamps, zone conversions and date flags.
#include <gtest/gtest.h>

#include "v1/groupware/calendar_zones.h"

namespace v1::groupware::calendar {
namespace {

using quillet::CivilDateTime;
using quillet::Tz;

int64_t wall_of(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  return CivilDateTime::make(y, mo, d, h, mi, s)->local_seconds();
}

TEST(V1CalendarZones, ZoneKeys) {
  EXPECT_EQ(static_cast<uint16_t>(Tz::fixed(5 * 3600 + 1800).code()), 0x8000 | 1770);
  EXPECT_EQ(static_cast<uint16_t>(Tz::fixed(-5 * 3600).code()), 0x8000 | 1140);
  EXPECT_EQ(static_cast<uint16_t>(Tz::floating().code()), 0x8000);
  EXPECT_EQ(Tz::fixed(-30).code(), Tz::fixed(0).code());
  EXPECT_NE(Tz::fixed(3600).code(), Tz::from_iana_name("Europe/Paris")->code());
}

TEST(V1CalendarZones, WallSecondsRange) {
  const int64_t first = wall_of(-9999, 1, 1);
  const int64_t last = wall_of(9999, 12, 31, 23, 59, 59);
  EXPECT_EQ(wall_seconds_to_datetime(first), CivilDateTime::make(-9999, 1, 1));
  EXPECT_EQ(wall_seconds_to_datetime(last), CivilDateTime::make(9999, 12, 31, 23, 59, 59));
  EXPECT_EQ(wall_seconds_to_datetime(first - 1), std::nullopt);
  EXPECT_EQ(wall_seconds_to_datetime(last + 1), std::nullopt);
  EXPECT_EQ(wall_seconds_to_datetime(-1), CivilDateTime::make(1969, 12, 31, 23, 59, 59));
}

TEST(V1CalendarZones, TimestampToWall) {
  EXPECT_EQ(timestamp_to_wall(253402207201, Tz::floating()), std::nullopt);
  EXPECT_EQ(timestamp_to_wall(253402207200, Tz::fixed(3600)), std::nullopt);
  EXPECT_EQ(timestamp_to_wall(0, Tz::fixed(-3600)), (WallTime{0, -3600}));
  const Tz berlin = *Tz::from_iana_name("Europe/Berlin");
  EXPECT_EQ(timestamp_to_wall(1719835200, berlin), (WallTime{1719835200, 1719835200 + 7200}));
  EXPECT_EQ(timestamp_to_wall(0, Tz::zone(700)), std::nullopt);
}

TEST(V1CalendarZones, ConvertWallSeconds) {
  const Tz paris = *Tz::from_iana_name("Europe/Paris");
  const Tz new_york = *Tz::from_iana_name("America/New_York");
  TimeShift in_paris{TimeShift::kNamed, paris.index(), 0, 3600, 0};
  const int64_t w = wall_of(2024, 7, 1, 12);
  // Same zone as the base: the wall shift comes off, the wall stays local.
  EXPECT_EQ(convert_wall_seconds(in_paris, paris, false, w, paris),
            (WallTime{wall_of(2024, 7, 1, 11) - 7200, w - 3600}));
  // 01:30 on the day New York leaves daylight saving time is repeated.
  const int64_t repeated = wall_of(2024, 11, 3, 1, 30);
  TimeShift floating_base{TimeShift::kFloating, 0, 0, 0, 0};
  EXPECT_EQ(convert_wall_seconds(floating_base, new_york, false, repeated, Tz::floating())->timestamp,
            repeated + 4 * 3600);
  EXPECT_EQ(convert_wall_seconds(floating_base, new_york, true, repeated, Tz::floating())->timestamp,
            repeated + 5 * 3600);
  TimeShift in_new_york{TimeShift::kNamed, new_york.index(), 0, 0, 0};
  EXPECT_EQ(convert_wall_seconds(in_new_york, new_york, true, repeated, new_york)->timestamp, repeated + 4 * 3600);
  // Another zone than the base: the instant shift comes off the instant.
  TimeShift shifted{TimeShift::kFloating, 0, 0, 0, 600};
  EXPECT_EQ(convert_wall_seconds(shifted, Tz::fixed(3600), false, w, Tz::floating()),
            (WallTime{w - 3600 - 600, w - 3600 - 600}));
  EXPECT_EQ(convert_wall_seconds(shifted, std::nullopt, false, w, Tz::floating()), std::nullopt);
  EXPECT_EQ(convert_wall_seconds(shifted, Tz::zone(600), false, w, Tz::floating()), std::nullopt);
}

TEST(V1CalendarZones, Converter) {
  ZoneConverter converter;
  converter.source = Tz::fixed(3600);
  EXPECT_EQ(converter.convert(100), (ZoneConverter::Result{0, 100}));
  converter.enabled = true;
  EXPECT_EQ(converter.convert(100), (ZoneConverter::Result{1, 100}));
  converter.shift.tag = TimeShift::kFloating;
  EXPECT_EQ(converter.convert(7300), (ZoneConverter::Result{1, 3700}));
}

TEST(V1CalendarZones, DateFlags) {
  using quillet::ICalendarEntry;
  using quillet::ICalendarProperty;
  const auto entry = [](std::string_view name, quillet::ICalendarValue value) {
    return ICalendarEntry{ICalendarProperty::find(name).value(), {}, {std::move(value)}};
  };
  quillet::PartialDateTime valid;
  valid.year = 2024;
  valid.month = 1;
  valid.day = 2;
  quillet::PartialDateTime month13 = valid;
  month13.month = 13;
  DateFlags flags;
  flags.note(entry("DURATION", {valid}));
  flags.note(entry("DTSTART", {month13}));
  flags.note(entry("SUMMARY", {quillet::ICalendarText{"x"}}));
  EXPECT_EQ(flags, DateFlags{});
  flags.note(entry("DTSTART", {valid}));
  flags.note(entry("DURATION", {quillet::ICalendarDuration{}}));
  flags.note(entry("CREATED", {valid}));
  flags.note(entry("DTSTART", {month13}));
  EXPECT_EQ(flags, (DateFlags{true, false, false, true, false, false, true}));
}

}  // namespace
}  // namespace v1::groupware::calendar
