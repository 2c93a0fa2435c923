// Rule check errors, RDATE instances and instance timing.
#include <gtest/gtest.h>

#include "v1/quillet/recurrence_instances.h"

namespace v1::quillet::icalendar::dates {
namespace {

CivilDateTime on(int y, int mo, int d, int h = 0, int mi = 0) { return *CivilDateTime::make(y, mo, d, h, mi); }

TEST(V1RecurrenceError, OutOfRangeTexts) {
  using OutOfRange = RecurrenceError::OutOfRange;
  EXPECT_EQ(RecurrenceError::out_of_range("BYMONTH", 13, "1", "12"),
            (RecurrenceError{OutOfRange{"BYMONTH", "13", "1", "12"}}));
  EXPECT_EQ(RecurrenceError::out_of_range("BYWEEKNO", -54, "-53", "53"),
            (RecurrenceError{OutOfRange{"BYWEEKNO", "-54", "-53", "53"}}));
  EXPECT_EQ(RecurrenceError::out_of_range("BYMONTHDAY", 0, "-31", "31"),
            (RecurrenceError{OutOfRange{"BYMONTHDAY", "0", "-31", "31"}}));
  EXPECT_EQ(RecurrenceError::bysetpos_out_of_range(400),
            (RecurrenceError{OutOfRange{"BYSETPOS", "400", "-366", "366"}}));
}

TEST(V1RdateInstances, DateTimesThenPeriods) {
  const std::vector<ICalendarComponent> no_components;
  const auto tzids = timezone::TzidMap::build(no_components);
  const NominalSpan hour{{3600, 0}, {}};
  std::vector<RdateDateTime> date_times = {
      {"no such zone", {on(2024, 1, 1, 10), std::nullopt}},
      {std::nullopt, {on(2024, 1, 2, 10), std::nullopt}},
      {"Europe/Paris", {on(2024, 1, 3, 10), std::nullopt}},
  };
  // New York moves from 02:00 to 03:00 on 2024-03-10.
  std::vector<RdatePeriod> periods = {
      {"America/New_York", {on(2024, 3, 9, 12), std::nullopt}, ParsedDateTime{on(2024, 3, 10, 12), std::nullopt}},
      {"America/New_York", {on(2024, 3, 9, 12), std::nullopt}, NominalSpan{{86400, 0}, {}}},
  };
  RdateInstances instances(date_times, periods, tzids, std::nullopt, hour, MarkedSpan{hour, 3}, 7);
  std::vector<Instance> all;
  while (auto i = instances.next()) all.push_back(*i);
  ASSERT_EQ(all.size(), 4u);
  EXPECT_TRUE(all[0].start.tz.is_floating());
  EXPECT_EQ(all[0].end.date_time, on(2024, 1, 1, 11));
  EXPECT_EQ(all[0].marker, 3);
  EXPECT_EQ(all[0].number, 7u);
  EXPECT_EQ(all[1].start.tz.name(), "Europe/Paris");  // the item without TZID had no default zone
  EXPECT_EQ(all[2].span, TimeSpan(ExactSpan{82800, 0}));
  EXPECT_EQ(all[2].marker, 0);
  EXPECT_EQ(all[3].span, TimeSpan(NominalSpan{{86400, 0}, {}}));
  EXPECT_EQ(all[3].end.date_time, on(2024, 3, 10, 12));

  RdateInstances unreported(date_times, {}, tzids, Tz::floating(), hour, std::nullopt, 1);
  EXPECT_EQ(unreported.next(), std::nullopt);
}

TEST(V1InstanceTiming, EndModes) {
  const ZonedDateTime event_start{Tz::floating(), on(2024, 1, 1, 9), 0};
  const ZonedDateTime event_end{Tz::floating(), on(2024, 1, 1, 10), 0};
  const ZonedDateTime start{Tz::floating(), on(2024, 1, 8, 9), 0};
  const TimeSpan two_hours = ExactSpan{7200, 0};
  EventTiming timing{ExactSpan{1800, 0}, event_start, event_end, 5, true, 1, 0};

  struct Case {
    uint8_t end_mode;
    uint8_t marker;
    CivilDateTime end;
    TimeSpan span;
  } cases[] = {
      {0, 1, on(2024, 1, 8, 11), two_hours},
      {1, 1, on(2024, 1, 8, 9, 30), ExactSpan{1800, 0}},
      {2, 1, on(2024, 1, 1, 10), ExactSpan{-604800 + 3600, 0}},
      {0, 2, on(2024, 1, 1, 10), ExactSpan{1800, 0}},  // another marker: the record's own timing
  };
  for (const auto& c : cases) {
    timing.end_mode = c.end_mode;
    const auto instance = instance_timing(timing, start, MarkedSpan{two_hours, c.marker});
    ASSERT_TRUE(instance);
    EXPECT_EQ(instance->end.date_time, c.end) << int(c.end_mode) << "/" << int(c.marker);
    EXPECT_EQ(instance->span, c.span) << int(c.end_mode) << "/" << int(c.marker);
    EXPECT_EQ(instance->number, 5u);
  }
  timing.start.reset();
  EXPECT_EQ(instance_timing(timing, start, MarkedSpan{two_hours, 1}), std::nullopt);
}

}  // namespace
}  // namespace v1::quillet::icalendar::dates
