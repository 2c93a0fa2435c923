// The recurrence rule reader and its text form.
#include <gtest/gtest.h>

#include "v016/quillet/icalendar.h"
#include "v016/quillet/parser.h"

namespace v016::quillet {
namespace {

std::variant<ICalendarRecurrenceRule, std::string> read(std::string_view text) {
  Parser p(text);
  return ICalendarRecurrenceRule::parse(p);
}

ICalendarRecurrenceRule rule(std::string_view text) {
  auto r = read(text);
  EXPECT_TRUE(std::holds_alternative<ICalendarRecurrenceRule>(r)) << text << " gave " << std::get<1>(r);
  return std::holds_alternative<ICalendarRecurrenceRule>(r) ? std::get<0>(r) : ICalendarRecurrenceRule{};
}

TEST(RecurrenceRuleTest, ReadsRules) {
  auto r = rule("FREQ=WEEKLY;BYDAY=MO,WE,FR;COUNT=10");
  EXPECT_EQ(r.freq, ICalendarFrequency::Weekly);
  using W = ICalendarWeekday;
  EXPECT_EQ(r.byday, (std::vector<ICalendarDay>{{{}, W::Monday}, {{}, W::Wednesday}, {{}, W::Friday}}));
  EXPECT_EQ(r.count, 10u);
  EXPECT_EQ(r.interval, std::nullopt);

  EXPECT_EQ(rule("freq=daily").freq, ICalendarFrequency::Daily);
  EXPECT_EQ(rule("FREQ=DAILY,WEEKLY").freq, ICalendarFrequency::Weekly);
  EXPECT_EQ(rule("FREQ=DAILY;FREQ=HOURLY").freq, ICalendarFrequency::Hourly);
  EXPECT_EQ(rule("FREQ=DAILY;X-NAME=a,b;COUNT=3").count, 3u);
  EXPECT_EQ(rule("FREQ=DAILY;GARBAGE;COUNT=3").count, 3u);
  EXPECT_EQ(rule("FREQ=DAILY;INTERVAL=0").interval, std::nullopt);
  EXPECT_EQ(rule("FREQ=DAILY;INTERVAL=70000").interval, 65535u);
  EXPECT_EQ(rule("FREQ=DAILY;INTERVAL=-2").interval, 2u);
  EXPECT_EQ(rule("FREQ=DAILY;COUNT=1 2").count, 12u);
  EXPECT_EQ(rule("FREQ=DAILY;COUNT=4294967296").count, std::nullopt);
  EXPECT_EQ(rule("FREQ=DAILY;BYHOUR=\r\n").byhour, (std::vector<uint8_t>{0}));
  EXPECT_EQ(rule("FREQ=DAILY;BYHOUR=1,,2").byhour, (std::vector<uint8_t>{1, 0, 2}));
  EXPECT_EQ(rule("FREQ=DAILY;BYHOUR=-1;BYSECOND=256").byhour, (std::vector<uint8_t>{1}));
  EXPECT_EQ(rule("FREQ=DAILY;BYSECOND=256").bysecond, (std::vector<uint8_t>{0}));
  EXPECT_EQ(rule("FREQ=YEARLY;BYMONTH=5L,12l").bymonth, (std::vector<int8_t>{-5, -12}));
  EXPECT_EQ(rule("FREQ=YEARLY;BYMONTH=1000").bymonth, (std::vector<int8_t>{127}));
  EXPECT_EQ(rule("FREQ=MONTHLY;BYMONTHDAY=128,-129").bymonthday, (std::vector<int8_t>{-128, 127}));
  EXPECT_EQ(rule("FREQ=MONTHLY;BYDAY=+2TU,-1FR,0MO,99999MO").byday,
            (std::vector<ICalendarDay>{{2, W::Tuesday}, {-1, W::Friday}, {0, W::Monday}, {32767, W::Monday}}));
  EXPECT_EQ(rule("FREQ=WEEKLY;WKST=SU").wkst, W::Sunday);
  EXPECT_EQ(rule("FREQ=WEEKLY;WKST=SA").wkst, W::Saturday);
  EXPECT_EQ(rule("FREQ=YEARLY;RSCALE=hebrew").rscale, CalendarScale::Hebrew);
  EXPECT_EQ(rule("FREQ=YEARLY;SKIP=backward").skip, ICalendarSkip::Backward);
  EXPECT_EQ(rule("FREQ=DAILY;UNTIL=20240115T100000Z").until, (PartialDateTime{2024, 1, 15, 10, 0, 0, 0, 0, false}));
}

TEST(RecurrenceRuleTest, UnusableRulesComeBackAsText) {
  struct Case {
    const char* input;
    const char* text;
  } cases[] = {
      {"COUNT=5", "COUNT=5"},
      {"FREQ=BOGUS", "FREQ=BOGUS"},
      {"FREQ=", "FREQ"},
      {"FREQ:DAILY", "FREQ:DAILY"},
      {"FREQ=DAILY;INTERVAL=abc;COUNT=3", "FREQ=DAILY;INTERVAL=abc;COUNT=3"},
      {"FREQ=DAILY;COUNT=3;A", "FREQ=DAILY;COUNT=3;A"},
      {"FREQ=DAILY;BYDAY=\r\n", "FREQ=DAILY;BYDAY"},
      {"FREQ=DAILY;BYDAY=MO,\r\n", "FREQ=DAILY;BYDAY=MO"},
      {"FREQ=DAILY;BYDAY=1 MO", "FREQ=DAILY;BYDAY=1 MO"},
      {"FREQ=YEARLY;BYMONTH=+5", "FREQ=YEARLY;BYMONTH=+5"},
      {"FREQ=YEARLY;BYMONTH=L", "FREQ=YEARLY;BYMONTH=L"},
      {"FREQ=WEEKLY;WKST=1MO", "FREQ=WEEKLY;WKST=1MO"},
      {"FREQ=YEARLY;SKIP=BOGUS", "FREQ=YEARLY;SKIP=BOGUS"},
      {"  FREQ=DAILY;COUNT=x;\r\n", "FREQ=DAILY;COUNT=x"},
      {"FREQ=DAILY;CO\r\n\tUNT=x\r\nNEXT:1", "FREQ=DAILY;COUNT=x"},
  };
  for (const auto& c : cases) {
    auto r = read(c.input);
    ASSERT_TRUE(std::holds_alternative<std::string>(r)) << c.input;
    EXPECT_EQ(std::get<std::string>(r), c.text) << c.input;
  }
}

TEST(RecurrenceRuleTest, StopsAtTheLineEnd) {
  Parser p("FREQ=DAILY\r\nSUMMARY:x\r\n");
  EXPECT_TRUE(std::holds_alternative<ICalendarRecurrenceRule>(ICalendarRecurrenceRule::parse(p)));
  p.all_switches_off();
  EXPECT_EQ(p.token()->bytes(), "SUMMARY:x");
}

TEST(RecurrenceRuleTest, TextFormRoundTrips) {
  struct Case {
    const char* input;
    const char* text;
  } cases[] = {
      {"FREQ=WEEKLY;BYDAY=MO,WE,FR;COUNT=10", "FREQ=WEEKLY;COUNT=10;BYDAY=MO,WE,FR"},
      {"FREQ=MONTHLY;BYDAY=-1SU,MO", "FREQ=MONTHLY;BYDAY=-1SU,MO"},
      {"FREQ=YEARLY;SKIP=FORWARD", "FREQ=YEARLY;RSCALE=GREGORIAN;SKIP=FORWARD"},
      {"FREQ=DAILY;UNTIL=20240115", "FREQ=DAILY;UNTIL=20240115"},
      {"FREQ=DAILY;UNTIL=20240115T1030", "FREQ=DAILY;UNTIL=20240115T103000"},
      {"FREQ=YEARLY;INTERVAL=1;BYMONTH=5L,12;BYSETPOS=-1;WKST=MO;BYYEARDAY=-300",
       "FREQ=YEARLY;INTERVAL=1;BYYEARDAY=-300;BYMONTH=5L,12;BYSETPOS=-1;WKST=MO"},
  };
  for (const auto& c : cases) {
    std::string text;
    rule(c.input).write_to(text);
    EXPECT_EQ(text, c.text);
    std::string again;
    rule(text).write_to(again);
    EXPECT_EQ(again, text);
  }
  ICalendarRecurrenceRule zero;
  zero.count = 0;
  std::string text;
  zero.write_to(text);
  EXPECT_EQ(text, "FREQ=YEARLY");
}

}  // namespace
}  // namespace v016::quillet
