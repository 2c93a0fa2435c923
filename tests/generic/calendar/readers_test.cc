// The partial date-time and duration readers both library versions share.
#include <gtest/gtest.h>

#include "generic/calendar/duration.h"
#include "generic/calendar/names.h"
#include "generic/calendar/partial_date_time.h"
#include "generic/calendar/period.h"

namespace generic::calendar {
namespace {

using O8 = std::optional<uint8_t>;
using O16 = std::optional<uint16_t>;

PartialDateTime make(O16 y, O8 mo, O8 d, O8 h = {}, O8 mi = {}, O8 s = {}, O8 th = {}, O8 tm = {},
                     bool minus = false) {
  return PartialDateTime{y, mo, d, h, mi, s, th, tm, minus};
}

TEST(PartialDateTimeTest, Timestamp) {
  struct Case {
    const char* text;
    bool require_time;
    bool ok;
    PartialDateTime want;
  } cases[] = {
      {"20240115", false, true, make(2024, 1, 15)},
      {"20240115", true, false, make(2024, 1, 15)},
      {"20240115T1030", false, true, make(2024, 1, 15, 10, 30, 0)},
      {"20240115T103000Z", true, true, make(2024, 1, 15, 10, 30, 0, 0, 0)},
      {"20240115T103000-0530", true, true, make(2024, 1, 15, 10, 30, 0, 5, 30, true)},
      {"2024-01-15", false, false, make(2024, {}, {})},
      {"2024011510", false, false, make(2024, 1, 15)},
      {"2024 01\n15", false, true, make(2024, 1, 15)},
      {"99999999", false, true, make(9999, 99, 99)},
  };
  for (const auto& c : cases) {
    ByteCursor cursor(c.text);
    PartialDateTime t;
    EXPECT_EQ(PartialDateTime::parse_timestamp(cursor, t, c.require_time), c.ok) << c.text;
    EXPECT_EQ(t, c.want) << c.text;
  }
}

TEST(PartialDateTimeTest, YearAndTwoDigitsReadTruncatedForms) {
  struct Case {
    const char* text;
    PartialDateTime want;
  } cases[] = {
      {"--0415", make({}, 4, 15)},
      {"---15", make({}, {}, 15)},
      {"19850412", make(1985, 4, 12)},
  };
  for (const auto& c : cases) {
    ByteCursor cursor(c.text);
    PartialDateTime t;
    PartialDateTime::parse_year(cursor, t);
    PartialDateTime::parse_two_digits(cursor, t.month);
    PartialDateTime::parse_two_digits(cursor, t.day);
    EXPECT_EQ(t, c.want) << c.text;
  }
}

TEST(PartialDateTimeTest, VCardDateAndTimeForms) {
  auto date = [](const char* text) {
    ByteCursor cursor(text);
    PartialDateTime t;
    PartialDateTime::parse_vcard_date(cursor, t);
    return t;
  };
  EXPECT_EQ(date("19850412"), make(1985, 4, 12));
  EXPECT_EQ(date("1985-04"), make(1985, 4, {}));
  EXPECT_EQ(date("1996-04-15"), make(1996, 4, {}));
  EXPECT_EQ(date("---12"), make({}, {}, 12));
  {
    ByteCursor cursor("1996-04-15");
    PartialDateTime t;
    PartialDateTime::parse_vcard_date_part(cursor, t);
    EXPECT_EQ(t, make(1996, {}, 4));
  }
  auto time = [](const char* text, bool no_placeholders) {
    ByteCursor cursor(text);
    PartialDateTime t;
    PartialDateTime::parse_vcard_time(cursor, t, no_placeholders);
    return t;
  };
  EXPECT_EQ(time("102200", false), make({}, {}, {}, 10, 22, 0));
  EXPECT_EQ(time("-2200", false), make({}, {}, {}, {}, 22, 0));
  EXPECT_EQ(time("-2200", true), make({}, {}, {}, {}, {}, {}, 22, 0, true));
  EXPECT_EQ(time("--00", false), make({}, {}, {}, {}, {}, 0));
  EXPECT_EQ(time("102200Z", false), make({}, {}, {}, 10, 22, 0, 0, 0));
  EXPECT_EQ(time("1022-0800", false), make({}, {}, {}, 10, 22, {}, 8, 0, true));
}

TEST(PartialDateTimeTest, VCardDateDashBeforeDayIsTheCallersChoice) {
  struct Case {
    const char* text;
    PartialDateTime plain;        // the day after a dash is not read
    PartialDateTime dash_day;     // one dash may stand before the day
  };
  const Case cases[] = {
      {"--10-22", make({}, 10, {}), make({}, 10, 22)},
      {"--1022", make({}, 10, 22), make({}, 10, 22)},
      {"--10", make({}, 10, {}), make({}, 10, {})},
      {"1985-04-12", make(1985, 4, {}), make(1985, 4, {})},
      {"---12", make({}, {}, 12), make({}, {}, 12)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    ByteCursor plain_cursor(c.text);
    PartialDateTime plain;
    PartialDateTime::parse_vcard_date(plain_cursor, plain, false);
    EXPECT_EQ(plain, c.plain);
    ByteCursor dash_cursor(c.text);
    PartialDateTime dash_day;
    PartialDateTime::parse_vcard_date(dash_cursor, dash_day, true);
    EXPECT_EQ(dash_day, c.dash_day);
  }
}

TEST(PeriodTest, StartWithEndOrDuration) {
  const PartialDateTime start = make(1997, 3, 8, 16, 0, 0, 0, 0);
  auto with_end = read_period("19970308T160000Z/19970308T180000Z");
  ASSERT_TRUE(with_end);
  EXPECT_EQ(*with_end, (ICalendarPeriod{start, make(1997, 3, 8, 18, 0, 0, 0, 0)}));
  auto with_duration = read_period("19970308T160000Z/PT8H30M");
  ASSERT_TRUE(with_duration);
  EXPECT_EQ(*with_duration, (ICalendarPeriod{start, ICalendarDuration{false, 0, 0, 8, 30, 0}}));
  // Both ends need their time; an end that is no date-time and no duration fails.
  for (const char* bad : {"19970308/P1D", "19970308T160000Z/19970309", "19970308T160000Z/X", "", "/PT1H"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(read_period(bad), std::nullopt);
  }
}

TEST(PartialDateTimeTest, OlderCardForms) {
  struct Case {
    const char* text;
    bool ok;
  } iso[] = {{"1996-04-15", true},          {"1996-04-15T10:22:00Z", true}, {"1996-04-15T10:22:00-05:00", true},
             {"19960415", false},           {"10:22", false},               {"1996-04-15Z", false},
             {"+05:00", true}};
  for (const auto& c : iso) {
    ByteCursor cursor(c.text);
    PartialDateTime t;
    EXPECT_EQ(PartialDateTime::parse_iso_date_time(cursor, t), c.ok) << c.text;
  }
  {
    ByteCursor cursor("1996-04-15T10:22:00-05:00");
    PartialDateTime t;
    ASSERT_TRUE(PartialDateTime::parse_iso_date_time(cursor, t));
    EXPECT_EQ(t, make(1996, 4, 15, 10, 22, 0, 5, 0, true));
  }
  Case offsets[] = {{"+05:30", true}, {"-08:00", true}, {"Z", true}, {"+0530", false}, {"+05:30:10", false}};
  for (const auto& c : offsets) {
    ByteCursor cursor(c.text);
    PartialDateTime t;
    EXPECT_EQ(PartialDateTime::parse_legacy_utc_offset(cursor, t), c.ok) << c.text;
  }
}

TEST(PartialDateTimeTest, UtcOffsetLeavesOtherBytesUnread) {
  ByteCursor cursor("X");
  PartialDateTime t;
  PartialDateTime::parse_utc_offset(cursor, t);
  EXPECT_EQ(cursor.peek(), 'X');
  EXPECT_FALSE(t.has_any_part());
}

TEST(DurationTest, ReadsAndWritesAsGiven) {
  struct Case {
    const char* text;
    std::optional<ICalendarDuration> want;
  } cases[] = {
      {"-P1W2DT3H4M5S", ICalendarDuration{true, 1, 2, 3, 4, 5}},
      {"PT1H30M", ICalendarDuration{false, 0, 0, 1, 30, 0}},
      {"P15DT5H0M20S", ICalendarDuration{false, 0, 15, 5, 0, 20}},
      {" +p2w", ICalendarDuration{false, 2, 0, 0, 0, 0}},
      {"P", std::nullopt},
      {"PT", std::nullopt},
      {"P1Y", std::nullopt},
      {"PT10", std::nullopt},
      {"--P1D", std::nullopt},
      {"X", std::nullopt},
  };
  for (const auto& c : cases) {
    ByteCursor cursor(c.text);
    EXPECT_EQ(ICalendarDuration::parse(cursor), c.want) << c.text;
  }
  struct Text {
    ICalendarDuration d;
    const char* text;
  } texts[] = {
      {{true, 1, 2, 3, 4, 5}, "-P1W2DT3H4M5S"}, {{}, "PT0S"}, {{true, 0, 0, 0, 0, 0}, "-PT0S"},
      {{false, 2, 0, 0, 0, 0}, "P2W"},          {{false, 0, 0, 0, 90, 0}, "PT90M"},
      {{false, 0, 1, 0, 0, 30}, "P1DT30S"},     {{false, 1, 2, 0, 0, 0}, "P1W2D"},
      {{false, 52, 1, 0, 0, 0}, "P52W1D"},
  };
  for (const auto& t : texts) {
    EXPECT_EQ(t.d.text(), t.text);
    ByteCursor cursor(t.text);
    EXPECT_EQ(ICalendarDuration::parse(cursor), t.d) << t.text;
  }
}

TEST(NamesTest, WordsAndBooleans) {
  EXPECT_EQ(parse_boolean("true"), true);
  EXPECT_EQ(parse_boolean("FaLsE"), false);
  EXPECT_EQ(parse_boolean(" TRUE"), std::nullopt);
  EXPECT_EQ(parse_transparency("TRANSPARENT "), std::nullopt);
  EXPECT_EQ(parse_classification("confidential"), 2);
  EXPECT_EQ(kICalendarPropertyNames[22], "DTSTART");
  EXPECT_EQ(kICalendarPropertyNames[78], "TASK-MODE");
  EXPECT_EQ(kVCardPropertyNames[52], "JSPROP");
}

}  // namespace
}  // namespace generic::calendar
