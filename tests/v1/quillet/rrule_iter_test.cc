// The recurrence rule iterator over parsed rules: period stepping, the
// expansions and limits, BYSETPOS, gaps and folds of a zone, COUNT and
// UNTIL, the work limits, and week numbering.
#include <gtest/gtest.h>

#include <string>

#include "v1/quillet/entry.h"
#include "v1/quillet/rrule_iter.h"

namespace v1::quillet::datecalc {
namespace {

CivilDateTime at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  return *CivilDateTime::make(y, mo, d, h, mi, s);
}

uint8_t iter_weekday(ICalendarWeekday w) { return w == ICalendarWeekday::Sunday ? 7 : static_cast<uint8_t>(w); }

template <class To, class From>
std::vector<To> converted(const std::vector<From>& from) {
  return sorted_unique(std::vector<To>(from.begin(), from.end()));
}

// The prepared rule of a rule text with DTSTART `start` in `zone`.
std::shared_ptr<const RecurrenceRule> prepared(std::string_view text, const CivilDateTime& start,
                                               std::string_view zone = "America/New_York") {
  const std::string line = std::string(text) + "\r\n";
  Parser p(line);
  auto parsed = ICalendarRecurrenceRule::read(p);
  EXPECT_TRUE(parsed) << text;
  if (!parsed) return nullptr;
  auto rule = std::make_shared<RecurrenceRule>();
  const auto tz = Tz::from_iana_name(zone);
  rule->dtstart = *Tz::resolve({start, std::nullopt}, tz);
  rule->dtstart_local = start;
  rule->freq = parsed->freq;
  rule->count = parsed->count;
  if (parsed->until) rule->until = to_zoned(*parsed->until, tz);
  rule->step = *frequency_span(parsed->freq, parsed->interval.value_or(1));
  rule->bymonth = converted<int8_t>(parsed->bymonth);
  rule->byweekno = converted<int8_t>(parsed->byweekno);
  rule->byyearday = converted<int16_t>(parsed->byyearday);
  rule->bymonthday = converted<int8_t>(parsed->bymonthday);
  rule->byhour = converted<int8_t>(parsed->byhour);
  rule->byminute = converted<int8_t>(parsed->byminute);
  rule->bysecond = converted<int8_t>(parsed->bysecond);
  rule->bysetpos = sorted_unique(parsed->bysetpos);
  std::vector<ByDay> byday;
  for (const auto& d : parsed->byday) {
    byday.push_back(d.ordwk ? ByDay::nth(static_cast<int8_t>(*d.ordwk), iter_weekday(d.weekday))
                            : ByDay::every(iter_weekday(d.weekday)));
  }
  rule->byday = sorted_unique(byday);
  rule->wkst = parsed->wkst ? iter_weekday(*parsed->wkst) : 1;
  return rule;
}

struct Run {
  std::vector<ZonedDateTime> occurrences;
  bool truncated = false;
};

Run run_rule(std::shared_ptr<const RecurrenceRule> rule, std::size_t max = 50, uint64_t allowance = 1000000) {
  Run run;
  RecurrenceIter it(std::move(rule), allowance);
  while (run.occurrences.size() < max) {
    auto next = it.next();
    if (!next) break;
    run.occurrences.push_back(*next);
  }
  run.truncated = it.truncated();
  return run;
}

std::vector<CivilDateTime> local_times(const Run& run) {
  std::vector<CivilDateTime> out;
  for (const auto& z : run.occurrences) out.push_back(z.date_time);
  return out;
}

TEST(V1RecurrenceIter, MonthlyAndYearlySkipMissingDays) {
  struct Case {
    std::string_view rule;
    CivilDateTime start;
    std::vector<CivilDateTime> expected;
  } cases[] = {
      {"FREQ=MONTHLY;COUNT=8", at(2024, 1, 31, 10),
       {at(2024, 1, 31, 10), at(2024, 3, 31, 10), at(2024, 5, 31, 10), at(2024, 7, 31, 10), at(2024, 8, 31, 10),
        at(2024, 10, 31, 10), at(2024, 12, 31, 10), at(2025, 1, 31, 10)}},
      {"FREQ=YEARLY;COUNT=3", at(2024, 2, 29, 9), {at(2024, 2, 29, 9), at(2028, 2, 29, 9), at(2032, 2, 29, 9)}},
      {"FREQ=WEEKLY;BYDAY=MO,WE,FR;COUNT=3", at(2024, 1, 3, 9), {at(2024, 1, 3, 9), at(2024, 1, 5, 9), at(2024, 1, 8, 9)}},
      {"FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=-1;COUNT=3", at(2024, 1, 1, 9),
       {at(2024, 1, 31, 9), at(2024, 2, 29, 9), at(2024, 3, 29, 9)}},
      {"FREQ=DAILY;UNTIL=20240103T140000Z", at(2024, 1, 1, 9), {at(2024, 1, 1, 9), at(2024, 1, 2, 9), at(2024, 1, 3, 9)}},
      {"FREQ=YEARLY;BYDAY=-1FR;COUNT=1", at(2024, 1, 1, 9), {at(2024, 12, 27, 9)}},
      {"FREQ=YEARLY;BYDAY=53MO;COUNT=1", at(2023, 1, 1, 9), {at(2024, 12, 30, 9)}},
      {"FREQ=YEARLY;BYMONTH=2,4;COUNT=2", at(2024, 1, 31, 9), {}},
      {"FREQ=YEARLY;BYMONTH=2,4;BYMONTHDAY=1;COUNT=2", at(2024, 1, 31, 9), {at(2024, 2, 1, 9), at(2024, 4, 1, 9)}},
      {"FREQ=MONTHLY;BYMONTHDAY=-1;COUNT=2", at(2023, 2, 1, 9), {at(2023, 2, 28, 9), at(2023, 3, 31, 9)}},
      {"FREQ=YEARLY;BYYEARDAY=366,-366;COUNT=3", at(2023, 1, 1, 9), {at(2024, 1, 1, 9), at(2024, 12, 31, 9), at(2028, 1, 1, 9)}},
      {"FREQ=MONTHLY;BYDAY=5TU;COUNT=1", at(2024, 2, 1, 9), {at(2024, 4, 30, 9)}},
      {"FREQ=DAILY;BYHOUR=9,17;BYMINUTE=0,30;COUNT=5", at(2024, 1, 1, 8),
       {at(2024, 1, 1, 9), at(2024, 1, 1, 9, 30), at(2024, 1, 1, 17), at(2024, 1, 1, 17, 30), at(2024, 1, 2, 9)}},
      {"FREQ=SECONDLY;BYMONTH=12;COUNT=1", at(2024, 1, 15, 9), {at(2024, 12, 1)}},
      {"FREQ=YEARLY;BYWEEKNO=53;COUNT=7", at(2020, 1, 1),
       {at(2020, 12, 28), at(2020, 12, 29), at(2020, 12, 30), at(2020, 12, 31), at(2021, 1, 1), at(2021, 1, 2),
        at(2021, 1, 3)}},
      {"FREQ=YEARLY;BYWEEKNO=1;COUNT=9", at(2024, 1, 1),
       {at(2024, 1, 1), at(2024, 1, 2), at(2024, 1, 3), at(2024, 1, 4), at(2024, 1, 5), at(2024, 1, 6), at(2024, 1, 7),
        at(2024, 12, 30), at(2024, 12, 31)}},
  };
  for (const auto& c : cases) {
    auto run = run_rule(prepared(c.rule, c.start), 20);
    EXPECT_EQ(local_times(run), c.expected) << c.rule;
  }
}

TEST(V1RecurrenceIter, CountUntilAndWorkLimits) {
  RecurrenceIter daily(prepared("FREQ=DAILY;COUNT=3", at(2024, 1, 1, 9)), 1000000);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(daily.next());
  EXPECT_FALSE(daily.next());
  EXPECT_FALSE(daily.next());
  EXPECT_FALSE(daily.truncated());
  EXPECT_GT(daily.remaining_allowance(), 999000u);

  // The reader drops COUNT=0; a prepared rule may still hold it.
  auto zero = std::make_shared<RecurrenceRule>(*prepared("FREQ=DAILY", at(2024, 1, 1)));
  zero->count = 0;
  EXPECT_TRUE(run_rule(zero).occurrences.empty());

  auto never = run_rule(prepared("FREQ=DAILY;BYMONTH=2;BYMONTHDAY=30", at(2024, 1, 1)));
  EXPECT_TRUE(never.occurrences.empty());
  EXPECT_TRUE(never.truncated);
  auto never_yearly = run_rule(prepared("FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=30", at(2024, 2, 1)));
  EXPECT_TRUE(never_yearly.occurrences.empty());
  EXPECT_FALSE(never_yearly.truncated);

  RecurrenceIter broke(prepared("FREQ=DAILY", at(2024, 1, 1)), 0);
  EXPECT_FALSE(broke.next());
  EXPECT_TRUE(broke.truncated());
}

TEST(V1RecurrenceIter, GapsAndFolds) {
  // New York moves from 02:00 to 03:00 on 2024-03-10.
  auto gap = run_rule(prepared("FREQ=DAILY;BYHOUR=2;BYMINUTE=30;COUNT=3", at(2024, 3, 9, 2, 30)));
  ASSERT_EQ(gap.occurrences.size(), 3u);
  EXPECT_EQ(gap.occurrences[1].date_time, at(2024, 3, 10, 2, 30));
  EXPECT_EQ(gap.occurrences[1].offset, -5 * 3600);
  EXPECT_EQ(datetime_to_timestamp(gap.occurrences[1]).seconds, 1710055800);  // 07:30Z, 03:30 EDT

  auto both = run_rule(prepared("FREQ=DAILY;BYHOUR=2,3;BYMINUTE=30;COUNT=5", at(2024, 3, 9, 2, 30)));
  EXPECT_EQ(local_times(both),
            (std::vector<CivilDateTime>{at(2024, 3, 9, 2, 30), at(2024, 3, 9, 3, 30), at(2024, 3, 10, 2, 30),
                                        at(2024, 3, 11, 2, 30), at(2024, 3, 11, 3, 30)}));

  // ... and back from 02:00 to 01:00 on 2024-11-03.
  auto fold = run_rule(prepared("FREQ=HOURLY;COUNT=3", at(2024, 11, 3, 0)));
  ASSERT_EQ(fold.occurrences.size(), 3u);
  EXPECT_EQ(fold.occurrences[1].date_time, at(2024, 11, 3, 1));
  EXPECT_EQ(fold.occurrences[1].offset, -4 * 3600);
  EXPECT_EQ(fold.occurrences[2].date_time, at(2024, 11, 3, 2));
}

TEST(V1RecurrenceIter, WeekNumbering) {
  struct Case {
    int year;
    bool weeks53;
  } cases[] = {{2020, true}, {2026, true}, {2004, true}, {2021, false}, {2024, false}};
  for (const auto& c : cases) EXPECT_EQ(has_53_weeks(1, c.year), c.weeks53) << c.year;
  EXPECT_EQ(week_one_start(1, 2021), at(2021, 1, 4));
  EXPECT_EQ(week_one_start(1, 2020), at(2019, 12, 30));
  EXPECT_EQ(week_start(7, at(2024, 1, 3)), at(2023, 12, 31));

  auto last_week = run_rule(prepared("FREQ=YEARLY;BYWEEKNO=-1;COUNT=8", at(2021, 1, 1)));
  EXPECT_EQ(local_times(last_week),
            (std::vector<CivilDateTime>{at(2021, 1, 1), at(2021, 1, 2), at(2021, 1, 3), at(2021, 12, 27),
                                        at(2021, 12, 28), at(2021, 12, 29), at(2021, 12, 30), at(2021, 12, 31)}));
}

TEST(V1RecurrenceIter, SortedUniqueAndSpans) {
  EXPECT_EQ(sorted_unique(std::vector<int8_t>{3, 1, 3, 2}), (std::vector<int8_t>{1, 2, 3}));
  EXPECT_EQ(sorted_unique(std::vector<ByDay>{ByDay::nth(2, 1), ByDay::every(5), ByDay::every(1), ByDay::nth(-1, 1)}),
            (std::vector<ByDay>{ByDay::every(1), ByDay::every(5), ByDay::nth(-1, 1), ByDay::nth(2, 1)}));
  std::vector<int32_t> many;
  for (int i = 30; i > 0; --i) many.push_back(i % 25);
  EXPECT_EQ(sorted_unique(many).size(), 25u);
  EXPECT_EQ(frequency_span(ICalendarFrequency::Daily, 2), (CivilSpan{CivilSpan::Unit::Days, 2}));
  EXPECT_EQ(frequency_span(ICalendarFrequency::Yearly, 20000), std::nullopt);
  EXPECT_EQ(frequency_span(ICalendarFrequency::Yearly, 19999), (CivilSpan{CivilSpan::Unit::Years, 19999}));
  EXPECT_EQ((CivilSpan{CivilSpan::Unit::Months, 1}.add_to(at(2024, 1, 31))), at(2024, 2, 29));
}

TEST(V1RecurrenceIter, CandidateProduct) {
  auto rule = prepared("FREQ=DAILY;BYHOUR=9,17;BYMINUTE=0,30", at(2024, 1, 1));
  RecurrenceIter it(rule, 1000);
  it.push_candidate(at(2024, 1, 1));
  it.push_candidate(at(2024, 1, 2));
  it.set_time_expansion(true, true, false);
  const CivilDateTime expected[] = {at(2024, 1, 1, 9), at(2024, 1, 1, 9, 30), at(2024, 1, 1, 17), at(2024, 1, 1, 17, 30),
                                    at(2024, 1, 2, 9), at(2024, 1, 2, 9, 30), at(2024, 1, 2, 17), at(2024, 1, 2, 17, 30)};
  for (uint64_t i = 0; i < 8; ++i) EXPECT_EQ(it.candidate_at(i), expected[i]) << i;
  EXPECT_EQ(it.candidate_at(8), std::nullopt);

  // An expansion past 100000 candidates overflows.
  RecurrenceIter wide(prepared("FREQ=YEARLY;BYYEARDAY=1,100,200,300", at(2024, 1, 1)), 1000000);
  for (int i = 0; i < 30000; ++i) wide.push_candidate(at(2024, 1, 1));
  wide.expand_byyearday();
  EXPECT_TRUE(wide.overflow());
  EXPECT_TRUE(wide.candidates().empty());
}

}  // namespace
}  // namespace v1::quillet::datecalc
