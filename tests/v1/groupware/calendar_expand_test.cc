// Recurrence expansion over calendar texts, and the rule checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "v1/groupware/calendar_expand.h"
#include "v1/quillet/entry.h"

namespace v1::groupware::calendar {
namespace {

using Kind = ExpandError::Kind;

quillet::ICalendar expand_calendar(const std::string& body) {
  const std::string text = "BEGIN:VCALENDAR\r\n" + body + "END:VCALENDAR\r\n";
  quillet::Parser parser(text);
  auto entry = parser.entry();
  auto* calendar = std::get_if<quillet::ICalendar>(&entry.value);
  EXPECT_TRUE(calendar != nullptr) << body;
  return calendar ? *calendar : quillet::ICalendar{};
}

std::string local_text(const quillet::ZonedDateTime& v) {
  char buf[64];
  const auto& c = v.date_time;
  std::snprintf(buf, sizeof buf, "%04d%02d%02dT%02d%02d%02d%+d", c.year, c.month, c.day, c.hour, c.minute, c.second,
                v.offset / 3600);
  return buf;
}

// "start/end#component", sorted by start instant then text.
std::vector<std::string> instance_texts(const Expansion& e) {
  std::vector<std::pair<int64_t, std::string>> items;
  for (const auto& i : e.instances) {
    items.emplace_back(quillet::datetime_to_timestamp(i.start).seconds,
                       local_text(i.start) + "/" + local_text(i.end) + "#" + std::to_string(i.component));
  }
  std::sort(items.begin(), items.end());
  std::vector<std::string> out;
  for (auto& [k, text] : items) out.push_back(std::move(text));
  return out;
}

std::vector<std::string> event_texts(const std::string& body, uint64_t limit = 100) {
  return instance_texts(expand(expand_calendar(body).components, limit));
}

TEST(V1CalendarExpand, SingleComponents) {
  const struct {
    std::string name;
    std::string body;
    std::vector<std::string> expected;
  } cases[] = {
      {"all-day event across a DST change lasts one calendar day",
       "BEGIN:VEVENT\r\nDTSTART;VALUE=DATE;TZID=Europe/Berlin:20240331\r\nEND:VEVENT\r\n",
       {"20240331T000000+1/20240401T000000+2#1"}},
      {"all-day to-do has no length",
       "BEGIN:VTODO\r\nDTSTART;VALUE=DATE:20240331\r\nEND:VTODO\r\n",
       {"20240331T000000+0/20240331T000000+0#1"}},
      {"to-do without start", "BEGIN:VTODO\r\nDUE:20240331T100000Z\r\nEND:VTODO\r\n", {}},
      {"DTEND wins over DURATION",
       "BEGIN:VEVENT\r\nDTSTART:20240101T100000Z\r\nDURATION:PT5H\r\nDTEND:20240101T110000Z\r\nEND:VEVENT\r\n",
       {"20240101T100000+0/20240101T110000+0#1"}},
      {"DURATION wins over DUE",
       "BEGIN:VTODO\r\nDTSTART:20240101T100000Z\r\nDUE:20240101T110000Z\r\nDURATION:PT2H\r\nEND:VTODO\r\n",
       {"20240101T100000+0/20240101T120000+0#1"}},
      {"DUE gives a to-do its end",
       "BEGIN:VTODO\r\nDTSTART:20240101T100000Z\r\nDUE:20240101T110000Z\r\nEND:VTODO\r\n",
       {"20240101T100000+0/20240101T110000+0#1"}},
      {"DTEND takes the start's zone",
       "BEGIN:VEVENT\r\nDTSTART;TZID=Europe/Berlin:20240101T100000\r\nDTEND:20240101T120000\r\nEND:VEVENT\r\n",
       {"20240101T100000+1/20240101T120000+1#1"}},
      {"a timed event without end has no length",
       "BEGIN:VEVENT\r\nDTSTART:20240101T100000\r\nEND:VEVENT\r\n", {"20240101T100000+0/20240101T100000+0#1"}},
      {"RDATE equal to DTSTART gives one instance",
       "BEGIN:VEVENT\r\nDTSTART:20240101T100000Z\r\nRDATE:20240101T100000Z,20240105T100000Z\r\nEND:VEVENT\r\n",
       {"20240101T100000+0/20240101T100000+0#1", "20240105T100000+0/20240105T100000+0#1"}},
      {"other components are passed over but counted",
       "BEGIN:VTIMEZONE\r\nTZID:X\r\nEND:VTIMEZONE\r\nBEGIN:VJOURNAL\r\nDTSTART:20240101T100000Z\r\nEND:VJOURNAL\r\n",
       {"20240101T100000+0/20240101T100000+0#2"}},
  };
  for (const auto& c : cases) EXPECT_EQ(event_texts(c.body), c.expected) << c.name;
}

TEST(V1CalendarExpand, ComponentErrors) {
  const struct {
    std::string body;
    Kind kind;
  } cases[] = {
      {"BEGIN:VEVENT\r\nSUMMARY:x\r\nEND:VEVENT\r\n", Kind::MissingStart},
      {"BEGIN:VEVENT\r\nDTSTART:20240101T100000Z\r\nDTSTART:20241301T100000Z\r\nEND:VEVENT\r\n", Kind::MissingStart},
      {"BEGIN:VEVENT\r\nDTSTART:20240101T100000Z\r\nDURATION:P300000000W\r\nEND:VEVENT\r\n", Kind::LengthOutOfRange},
      {"BEGIN:VEVENT\r\nDTSTART:99991231T100000Z\r\nDURATION:P2D\r\nEND:VEVENT\r\n", Kind::LengthOutOfRange},
  };
  for (const auto& c : cases) {
    const auto result = expand(expand_calendar(c.body).components, 10);
    EXPECT_TRUE(result.instances.empty()) << c.body;
    ASSERT_EQ(result.errors.size(), 1u) << c.body;
    EXPECT_EQ(result.errors[0].kind, c.kind) << c.body;
    EXPECT_EQ(result.errors[0].component, 1u) << c.body;
  }
  EXPECT_TRUE(expand({}, 10).instances.empty());
}

TEST(V1CalendarExpand, LimitCountsExcludedOccurrences) {
  const std::string body =
      "BEGIN:VEVENT\r\nDTSTART:20240101T100000Z\r\nRRULE:FREQ=DAILY\r\nEXDATE:20240102T100000Z\r\n"
      "RDATE:20230101T100000Z\r\nEND:VEVENT\r\n"
      "BEGIN:VEVENT\r\nDTSTART:20250101T100000Z\r\nEND:VEVENT\r\n";
  EXPECT_EQ(event_texts(body, 5),
            (std::vector<std::string>{"20230101T100000+0/20230101T100000+0#1", "20240101T100000+0/20240101T100000+0#1",
                                      "20240103T100000+0/20240103T100000+0#1", "20240104T100000+0/20240104T100000+0#1",
                                      "20240105T100000+0/20240105T100000+0#1", "20250101T100000+0/20250101T100000+0#2"}));
  // A limit of 0 keeps single components and RDATE instances.
  EXPECT_EQ(event_texts(body, 0),
            (std::vector<std::string>{"20230101T100000+0/20230101T100000+0#1", "20250101T100000+0/20250101T100000+0#2"}));
}

TEST(V1CalendarExpand, FailedRuleKeepsRdates) {
  const auto run = [](const std::string& rule) {
    return expand(expand_calendar("BEGIN:VEVENT\r\nDTSTART:20240101T100000Z\r\nRRULE:" + rule +
                                  "\r\nRDATE:20240301T100000Z\r\nEND:VEVENT\r\n")
                      .components,
                  100);
  };
  const auto bymonth = run("FREQ=YEARLY;BYMONTH=13");
  EXPECT_EQ(instance_texts(bymonth), (std::vector<std::string>{"20240301T100000+0/20240301T100000+0#1"}));
  ASSERT_EQ(bymonth.errors.size(), 1u);
  ExpandError expected = ExpandError::out_of_range("BYMONTH", 13, "1", "12");
  expected.component = 1;
  EXPECT_EQ(bymonth.errors[0], expected);
  const auto hebrew = run("FREQ=YEARLY;RSCALE=HEBREW");
  EXPECT_EQ(hebrew.instances.size(), 1u);
  ASSERT_EQ(hebrew.errors.size(), 1u);
  EXPECT_EQ(hebrew.errors[0].kind, Kind::UnsupportedScale);
  EXPECT_EQ(hebrew.errors[0].scale, quillet::CalendarScale::Hebrew);
  EXPECT_TRUE(run("FREQ=YEARLY;RSCALE=GREGORIAN;COUNT=1").errors.empty());
}

TEST(V1CalendarExpand, ExdateAndRecurrenceIdZones) {
  // The EXDATE without TZID is read in the start's zone; the RECURRENCE-ID
  // without TZID is floating and matches by local time.
  const std::string body =
      "BEGIN:VEVENT\r\nUID:s\r\nDTSTART;TZID=Europe/Berlin:20240101T100000\r\nRRULE:FREQ=DAILY;COUNT=4\r\n"
      "EXDATE:20240102T100000\r\nEND:VEVENT\r\n"
      "BEGIN:VEVENT\r\nUID:s\r\nRECURRENCE-ID:20240103T100000\r\nDTSTART;TZID=Europe/Berlin:20240103T150000\r\n"
      "DTEND;TZID=Europe/Berlin:20240103T160000\r\nEND:VEVENT\r\n";
  EXPECT_EQ(event_texts(body),
            (std::vector<std::string>{"20240101T100000+1/20240101T100000+1#1", "20240103T150000+1/20240103T160000+1#2",
                                      "20240104T100000+1/20240104T100000+1#1"}));
}

TEST(V1CalendarExpand, Overrides) {
  const std::string series = "BEGIN:VEVENT\r\nUID:s\r\nDTSTART:20240101T100000Z\r\nDURATION:PT1H\r\n"
                             "RRULE:FREQ=DAILY;COUNT=4\r\nEND:VEVENT\r\n";
  const auto override_of = [](const std::string& day, const std::string& start, const std::string& extra) {
    return "BEGIN:VEVENT\r\nUID:s\r\nRECURRENCE-ID" + extra + ":" + day + "T100000Z\r\nDTSTART:" + start +
           "\r\nEND:VEVENT\r\n";
  };
  // The higher SEQUENCE wins; with equal SEQUENCE the later component.
  EXPECT_EQ(event_texts(series + override_of("20240102", "20240102T120000Z", "") +
                        "BEGIN:VEVENT\r\nUID:s\r\nSEQUENCE:2\r\nRECURRENCE-ID:20240102T100000Z\r\n"
                        "DTSTART:20240102T130000Z\r\nEND:VEVENT\r\n" +
                        "BEGIN:VEVENT\r\nUID:s\r\nSEQUENCE:1\r\nRECURRENCE-ID:20240102T100000Z\r\n"
                        "DTSTART:20240102T140000Z\r\nEND:VEVENT\r\n"),
            (std::vector<std::string>{"20240101T100000+0/20240101T110000+0#1", "20240102T130000+0/20240102T140000+0#3",
                                      "20240103T100000+0/20240103T110000+0#1", "20240104T100000+0/20240104T110000+0#1"}));
  // RANGE moves every later occurrence and gives them its component.
  EXPECT_EQ(event_texts(series + override_of("20240102", "20240102T120000Z", ";RANGE=THISANDFUTURE")),
            (std::vector<std::string>{"20240101T100000+0/20240101T110000+0#1", "20240102T120000+0/20240102T130000+0#2",
                                      "20240103T120000+0/20240103T130000+0#2", "20240104T120000+0/20240104T130000+0#2"}));
  // An override that matches no occurrence still gives its instance.
  EXPECT_EQ(event_texts(series + override_of("20240110", "20240110T120000Z", "")).back(),
            "20240110T120000+0/20240110T130000+0#2");
}

TEST(V1CalendarExpand, RemainingOverrideTakesTheSeriesZone) {
  const std::string series = "BEGIN:VEVENT\r\nUID:s\r\nDTSTART;TZID=America/New_York:20240101T100000\r\n"
                             "RRULE:FREQ=DAILY;COUNT=1\r\nEND:VEVENT\r\n";
  const std::string orphan = "BEGIN:VEVENT\r\nUID:s\r\nRECURRENCE-ID:20240301T100000Z\r\n"
                             "DTSTART;TZID=Europe/Berlin:20240301T100000\r\nEND:VEVENT\r\n";
  EXPECT_EQ(event_texts(series + orphan).back(), "20240301T040000-5/20240301T040000-5#2");
  const std::string floating_series = "BEGIN:VEVENT\r\nUID:s\r\nDTSTART:20240101T100000\r\n"
                                      "RRULE:FREQ=DAILY;COUNT=1\r\nEND:VEVENT\r\n";
  EXPECT_EQ(event_texts(floating_series + orphan).back(), "20240301T100000+0/20240301T100000+0#2");
  const std::string berlin_series = "BEGIN:VEVENT\r\nUID:s\r\nDTSTART;TZID=Europe/Berlin:20240101T100000\r\n"
                                    "RRULE:FREQ=DAILY;COUNT=1\r\nEND:VEVENT\r\n";
  const std::string floating_orphan = "BEGIN:VEVENT\r\nUID:s\r\nRECURRENCE-ID:20240301T090000Z\r\n"
                                      "DTSTART:20240301T100000\r\nEND:VEVENT\r\n";
  EXPECT_EQ(event_texts(berlin_series + floating_orphan).back(), "20240301T100000+1/20240301T100000+1#2");
}

TEST(V1CalendarExpand, RdateAndRuleOccurrenceCountOnce) {
  EXPECT_EQ(event_texts("BEGIN:VEVENT\r\nDTSTART:20240101T100000Z\r\nRRULE:FREQ=DAILY;COUNT=2\r\n"
                        "RDATE:20240102T100000Z\r\nEND:VEVENT\r\n"),
            (std::vector<std::string>{"20240101T100000+0/20240101T100000+0#1", "20240102T100000+0/20240102T100000+0#1"}));
}

TEST(V1CalendarExpand, RuleWithoutOccurrencesIsCutOff) {
  // February never has a 30th: the rule stops after its idle periods.
  const auto result = expand(expand_calendar("BEGIN:VEVENT\r\nDTSTART:20240101T100000Z\r\n"
                                             "RRULE:FREQ=SECONDLY;BYMONTH=2;BYMONTHDAY=30\r\nEND:VEVENT\r\n"
                                             "BEGIN:VEVENT\r\nDTSTART:20240101T100000Z\r\nEND:VEVENT\r\n")
                                 .components,
                             100);
  ASSERT_EQ(result.errors.size(), 1u);
  EXPECT_EQ(result.errors[0].kind, Kind::CutOff);
  EXPECT_EQ(result.errors[0].component, 1u);
  EXPECT_EQ(result.instances.size(), 1u);
}

// ---------------------------------------------------------------- rule checks

quillet::ICalendarRecurrenceRule read_rule(const std::string& text) {
  const std::string line = text + "\r\n";
  quillet::Parser p(line);
  auto rule = quillet::ICalendarRecurrenceRule::read(p);
  EXPECT_TRUE(rule.has_value()) << text;
  return rule.value_or(quillet::ICalendarRecurrenceRule{});
}

TEST(V1CalendarExpand, RuleChecks) {
  const quillet::ZonedDateTime start{quillet::Tz::floating(), *quillet::CivilDateTime::make(2024, 1, 1, 9), 0};
  const struct {
    std::string rule;
    std::optional<ExpandError> error;
  } cases[] = {
      {"FREQ=WEEKLY;BYMONTHDAY=40", std::nullopt},
      {"FREQ=MONTHLY;BYMONTHDAY=40", ExpandError::out_of_range("BYMONTHDAY", 40, "-31", "31")},
      {"FREQ=DAILY;BYWEEKNO=60", std::nullopt},
      {"FREQ=YEARLY;BYWEEKNO=0", ExpandError::out_of_range("BYWEEKNO", 0, "-53", "53")},
      {"FREQ=MONTHLY;BYDAY=6MO", ExpandError{Kind::OrdinalOutOfRange, 0, "BYDAY", "6MO", "", "5", std::nullopt,
                                             quillet::ICalendarFrequency::Monthly}},
      {"FREQ=YEARLY;BYDAY=20MO", std::nullopt},
      {"FREQ=YEARLY;BYMONTH=3;BYDAY=20MO", ExpandError{Kind::OrdinalOutOfRange, 0, "BYDAY", "20MO", "", "5",
                                                       std::nullopt, quillet::ICalendarFrequency::Yearly}},
      {"FREQ=WEEKLY;BYDAY=2MO", std::nullopt},
      {"FREQ=YEARLY;BYWEEKNO=10;BYDAY=3MO", std::nullopt},
      {"FREQ=YEARLY;BYMONTH=5L", std::nullopt},
      {"FREQ=YEARLY;INTERVAL=19999", ExpandError{Kind::IntervalOutOfRange, 0, "", "", "", "", std::nullopt,
                                                 quillet::ICalendarFrequency::Yearly}},
      {"FREQ=YEARLY;INTERVAL=19998", std::nullopt},
      {"FREQ=MONTHLY;INTERVAL=65535", std::nullopt},
      {"FREQ=DAILY;BYSECOND=60", ExpandError::out_of_range("BYSECOND", 60, "0", "59")},
      {"FREQ=DAILY;BYHOUR=24", ExpandError::out_of_range("BYHOUR", 24, "0", "23")},
      {"FREQ=DAILY;BYHOUR=9;BYSETPOS=400", ExpandError::out_of_range("BYSETPOS", 400, "-366", "366")},
      {"FREQ=YEARLY;BYYEARDAY=-367", ExpandError::out_of_range("BYYEARDAY", -367, "-366", "366")},
  };
  for (const auto& c : cases) {
    auto iter = prepare_rule(read_rule(c.rule), start, start.tz, false, 1000000);
    if (c.error) {
      ASSERT_FALSE(iter.has_value()) << c.rule;
      EXPECT_EQ(iter.error(), *c.error) << c.rule;
    } else {
      EXPECT_TRUE(iter.has_value()) << c.rule;
    }
  }
}

std::vector<std::string> occurrences(const std::string& rule, const quillet::ZonedDateTime& start, bool date_only,
                                     std::size_t most = 10) {
  auto iter = prepare_rule(read_rule(rule), start, start.tz, date_only, 1000000);
  EXPECT_TRUE(iter.has_value()) << rule;
  std::vector<std::string> out;
  while (iter && out.size() < most) {
    const auto next = iter->next();
    if (!next) break;
    out.push_back(local_text(*next));
  }
  return out;
}

TEST(V1CalendarExpand, RuleNormalising) {
  const quillet::ZonedDateTime nine{quillet::Tz::floating(), *quillet::CivilDateTime::make(2024, 1, 1, 9), 0};
  EXPECT_TRUE(occurrences("FREQ=DAILY;BYSETPOS=2", nine, false).empty());
  EXPECT_EQ(occurrences("FREQ=DAILY;BYSETPOS=-1;COUNT=2", nine, false),
            (std::vector<std::string>{"20240101T090000+0", "20240102T090000+0"}));
  EXPECT_EQ(occurrences("FREQ=DAILY;BYHOUR=9,17;BYSETPOS=2;COUNT=2", nine, false),
            (std::vector<std::string>{"20240101T170000+0", "20240102T170000+0"}));
  EXPECT_EQ(occurrences("FREQ=DAILY;INTERVAL=0;COUNT=2", nine, false),
            (std::vector<std::string>{"20240101T090000+0", "20240102T090000+0"}));
  // An all-day series with a UTC until: rounded to the nearest day, up to
  // the end of that day.
  const quillet::ZonedDateTime day{quillet::Tz::floating(), *quillet::CivilDateTime::make(2024, 1, 30), 0};
  EXPECT_EQ(occurrences("FREQ=DAILY;UNTIL=20240131T130000Z", day, true).back(), "20240201T000000+0");
  EXPECT_EQ(occurrences("FREQ=DAILY;UNTIL=20240131T110000Z", day, true).back(), "20240131T000000+0");
}

}  // namespace
}  // namespace v1::groupware::calendar
