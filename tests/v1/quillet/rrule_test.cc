// The recurrence rule reader: parts, items, leap months, the text fallback
// in both modes, and saturation of numbers too large for their field.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "v1/quillet/entry.h"

namespace v1::quillet {
namespace {

std::expected<ICalendarRecurrenceRule, std::string> read_rule(std::string_view value, bool strict = false) {
  Parser p(value);
  p.strict = strict;
  return ICalendarRecurrenceRule::read(p);
}

TEST(V1RecurrenceRule, Parts) {
  auto weekly = read_rule("FREQ=WEEKLY;BYDAY=MO,WE,FR;UNTIL=20241231T235959Z\r\n");
  ASSERT_TRUE(weekly);
  EXPECT_EQ(weekly->freq, ICalendarFrequency::Weekly);
  using W = ICalendarWeekday;
  EXPECT_EQ(weekly->byday, (std::vector<ICalendarDay>{{std::nullopt, W::Monday}, {std::nullopt, W::Wednesday},
                                                      {std::nullopt, W::Friday}}));
  ASSERT_TRUE(weekly->until);
  EXPECT_EQ(weekly->until->second, 59);
  EXPECT_EQ(weekly->until->tz_hour, 0);

  auto monthly = read_rule("FREQ=MONTHLY;BYDAY=-1SU,+MO,2TU");
  ASSERT_TRUE(monthly);
  EXPECT_EQ(monthly->byday, (std::vector<ICalendarDay>{{-1, W::Sunday}, {std::nullopt, W::Monday}, {2, W::Tuesday}}));

  auto chinese = read_rule("FREQ=YEARLY;RSCALE=CHINESE;BYMONTH=5L;SKIP=FORWARD");
  ASSERT_TRUE(chinese);
  EXPECT_EQ(chinese->bymonth, std::vector<ICalendarMonth>{-5});
  EXPECT_EQ(chinese->rscale, CalendarScale::Chinese);
  EXPECT_EQ(chinese->skip, ICalendarSkip::Forward);

  auto lower = read_rule("freq=daily;count=10;wkst=mo;byhour=1,2;bysetpos=-1");
  ASSERT_TRUE(lower);
  EXPECT_EQ(lower->freq, ICalendarFrequency::Daily);
  EXPECT_EQ(lower->count, 10u);
  EXPECT_EQ(lower->wkst, W::Monday);
  EXPECT_EQ(lower->byhour, (std::vector<uint8_t>{1, 2}));
  EXPECT_EQ(lower->bysetpos, std::vector<int32_t>{-1});

  auto zero = read_rule("COUNT=0;INTERVAL=0;FREQ=DAILY");
  ASSERT_TRUE(zero);
  EXPECT_FALSE(zero->count);
  EXPECT_FALSE(zero->interval);
}

TEST(V1RecurrenceRule, OversizedNumbersSaturate) {
  auto r = read_rule("INTERVAL=65537;FREQ=DAILY;BYMONTHDAY=300,-300;COUNT=99999999999;BYYEARDAY=40000;BYHOUR=256");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->interval, 65535);
  EXPECT_EQ(r->bymonthday, (std::vector<int8_t>{127, -128}));
  EXPECT_EQ(r->count, 4294967295u);
  EXPECT_EQ(r->byyearday, std::vector<int16_t>{32767});
  EXPECT_EQ(r->byhour, std::vector<uint8_t>{255});
}

// Numbers are read as calendar lines hold them: blanks anywhere, one leading
// sign that only the signed parts keep.
TEST(V1RecurrenceRule, NumbersAreLenient) {
  auto r = read_rule("FREQ=DAILY;COUNT=-3;INTERVAL=+2;BYHOUR=- 4,1 2;BYMONTHDAY=-5 ;BYSETPOS=-99999999999999999999");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->count, 3u);
  EXPECT_EQ(r->interval, 2);
  EXPECT_EQ(r->byhour, (std::vector<uint8_t>{4, 12}));
  EXPECT_EQ(r->bymonthday, std::vector<int8_t>{-5});
  EXPECT_EQ(r->bysetpos, std::vector<int32_t>{std::numeric_limits<int32_t>::min()});
  EXPECT_EQ(read_rule("FREQ=DAILY;COUNT=1-2"), std::unexpected(std::string("FREQ=DAILY;COUNT=1-2")));
}

TEST(V1RecurrenceRule, TextFallbackByMode) {
  struct Case {
    std::string value;
    bool strict;
    std::optional<std::string> text;  // none: a rule
  } cases[] = {
      {"FREQ=DAILY;X-NAME=1", false, std::nullopt},
      {"FREQ=DAILY;X-NAME=1", true, "FREQ=DAILY;X-NAME=1"},
      {"FREQ=DAILY;BYHOUR=x", false, "FREQ=DAILY;BYHOUR=x"},
      {"FREQ=DAILY;BYHOUR=x", true, std::nullopt},
      {"COUNT=5", false, "COUNT=5"},
      {"FREQ=DAILY;;COUNT=2;", false, std::nullopt},
      {"FREQ=DAILY;junk;COUNT=2", false, std::nullopt},
      {"FREQ=DAILY;junk", true, "FREQ=DAILY;junk"},
      {"FREQ=WEEKLY;BYDAY=MO1", false, "FREQ=WEEKLY;BYDAY=MO1"},
      {"FREQ=YEARLY;BYMONTH=L5", false, "FREQ=YEARLY;BYMONTH=L5"},
      {"FREQ=DAI\r\n LY;COUNT=x\r\nNEXT:line", false, "FREQ=DAILY;COUNT=x"},
  };
  for (const auto& c : cases) {
    auto r = read_rule(c.value, c.strict);
    if (c.text) {
      EXPECT_EQ(r, std::unexpected(*c.text)) << c.value;
    } else {
      EXPECT_TRUE(r) << c.value << (r ? "" : " -> " + r.error());
    }
  }
  // The reader stops at the end of its line.
  Parser p("FREQ=DAILY\r\nNEXT:x");
  ASSERT_TRUE(ICalendarRecurrenceRule::read(p));
  p.stop_set = stop_sets::kNames;
  EXPECT_EQ(p.token()->text(), "NEXT");
}

}  // namespace
}  // namespace v1::quillet
