// Generated VTIMEZONE components: which names get one, the year window,
// observances from the zone data with yearly rules, and their placement.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "v1/quillet/entry.h"
#include "v1/quillet/vtimezone.h"

namespace v1::quillet {
namespace {

using icalendar::timezone::ZoneTransition;

// 2024-06-15T00:00:00Z
constexpr int64_t kJune2024 = 1718409600;

int64_t fixed_test_clock() { return kJune2024; }

ICalendar parse_calendar(const std::string& body) {
  const std::string text = "BEGIN:VCALENDAR\r\n" + body + "END:VCALENDAR\r\n";
  Parser p(text);
  Entry e = p.entry();
  return std::get<ICalendar>(e.value);
}

std::string describe_partial(const PartialDateTime& p) {
  char buf[64];
  if (p.year) {
    std::snprintf(buf, sizeof buf, "%04d%02d%02dT%02d%02d%02d%s", *p.year, *p.month, *p.day, *p.hour, *p.minute,
                  *p.second, p.tz_hour ? "Z" : "");
  } else {
    std::snprintf(buf, sizeof buf, "%c%02d%02d", p.tz_minus ? '-' : '+', *p.tz_hour, *p.tz_minute);
  }
  return buf;
}

std::string describe_rule(const ICalendarRecurrenceRule& r) {
  static constexpr const char* kDays[] = {"SU", "MO", "TU", "WE", "TH", "FR", "SA"};
  std::string out = "YEARLY;BYMONTH=" + std::to_string(r.bymonth.at(0)) + ";BYDAY=" +
                    std::to_string(*r.byday.at(0).ordwk) + kDays[static_cast<int>(r.byday.at(0).weekday)];
  if (r.until) out += ";UNTIL=" + describe_partial(*r.until);
  return out;
}

// One line per observance of the VTIMEZONE at `index`: kind, DTSTART,
// offsets, TZNAME and RRULE.
std::vector<std::string> describe_zone(const ICalendar& cal, uint32_t index) {
  std::vector<std::string> lines;
  for (const uint32_t child : cal.components[index].component_ids) {
    const auto& c = cal.components[child];
    std::string line = c.component_type.id == ICalendarComponentType::kDaylight ? "DAYLIGHT" : "STANDARD";
    for (const auto& e : c.entries) {
      const auto& v = e.values.at(0).value;
      line += " ";
      if (const auto* p = std::get_if<PartialDateTime>(&v)) line += describe_partial(*p);
      if (const auto* t = std::get_if<ICalendarText>(&v)) line += t->text;
      if (const auto* r = std::get_if<Box<ICalendarRecurrenceRule>>(&v)) line += describe_rule(**r);
    }
    lines.push_back(line);
  }
  return lines;
}

std::string zone_tzid(const ICalendar& cal, uint32_t index) {
  return std::get<ICalendarText>(cal.components[index].entries.at(0).values.at(0).value).text;
}

TEST(V1MissingTimezones, OnlyUndefinedKnownNames) {
  const std::string defined =
      "BEGIN:VTIMEZONE\r\nTZID:Europe/Berlin\r\nEND:VTIMEZONE\r\n"
      "BEGIN:VEVENT\r\nDTSTART;TZID=Europe/Berlin:20240101T100000\r\nEND:VEVENT\r\n";
  ICalendar unchanged = parse_calendar(defined);
  const ICalendar before = unchanged;
  bool clock_read = false;
  add_missing_timezones(unchanged, [&] {
    clock_read = true;
    return kJune2024;
  });
  EXPECT_EQ(unchanged, before);
  EXPECT_FALSE(clock_read);

  ICalendar cal = parse_calendar(
      "BEGIN:VTIMEZONE\r\nTZID:Europe/Berlin\r\nEND:VTIMEZONE\r\n"
      "BEGIN:VEVENT\r\nDTSTART;TZID=europe/berlin:20240101T100000\r\nDTEND;TZID=Asia/Tokyo:20240101T110000\r\n"
      "RDATE;TZID=Asia/Tokyo:20240102T100000\r\nEXDATE;TZID=Not a zone:20240103T100000\r\nEND:VEVENT\r\n");
  const std::size_t n = cal.components.size();
  add_missing_timezones(cal, fixed_test_clock);
  // "europe/berlin" counts as missing but resolves to no zone; Tokyo once.
  ASSERT_EQ(cal.components.size(), n + 2);
  EXPECT_EQ(zone_tzid(cal, n), "Asia/Tokyo");
  EXPECT_EQ(describe_zone(cal, n), (std::vector<std::string>{"STANDARD 20231231T090000 +0900 +0900 JST"}));
  // Inserted after the leading VTIMEZONE.
  EXPECT_EQ(cal.components[0].component_ids, (std::vector<uint32_t>{1, uint32_t(n), 2}));

  ICalendar no_root;
  add_missing_timezones(no_root, fixed_test_clock);
  EXPECT_TRUE(no_root.components.empty());
}

TEST(V1MissingTimezones, YearlyRules) {
  ICalendar cal = parse_calendar(
      "BEGIN:VEVENT\r\nDTSTART;TZID=Europe/Berlin:20240101T100000\r\nEND:VEVENT\r\n"
      "BEGIN:VTODO\r\nDUE;TZID=Etc/GMT-5:20240101T100000\r\nEND:VTODO\r\n"
      "BEGIN:VEVENT\r\nDTSTART;TZID=UTC:20240101T100000\r\nEND:VEVENT\r\n");
  const std::size_t n = cal.components.size();
  add_missing_timezones(cal, fixed_test_clock);
  // Window: 2023-12-31 to 2026-01-01.
  EXPECT_EQ(zone_tzid(cal, n), "Europe/Berlin");
  EXPECT_EQ(describe_zone(cal, n), (std::vector<std::string>{
                                       "STANDARD 20231231T010000 +0100 +0100 CET",
                                       "DAYLIGHT 20240331T020000 +0100 +0200 CEST YEARLY;BYMONTH=3;BYDAY=-1SU",
                                       "STANDARD 20241027T030000 +0200 +0100 CET YEARLY;BYMONTH=10;BYDAY=-1SU",
                                   }));
  const uint32_t gmt5 = cal.components[n].component_ids.back() + 1;
  EXPECT_EQ(zone_tzid(cal, gmt5), "Etc/GMT-5");
  EXPECT_EQ(describe_zone(cal, gmt5), (std::vector<std::string>{"STANDARD 20231231T050000 +0500 +0500"}));
  const uint32_t utc = cal.components[gmt5].component_ids.back() + 1;
  EXPECT_EQ(describe_zone(cal, utc), (std::vector<std::string>{"STANDARD 20231231T000000 +0000 +0000 UTC"}));
  // Each new zone follows the one added before it.
  const auto& root = cal.components[0].component_ids;
  EXPECT_EQ(std::vector<uint32_t>(root.begin(), root.begin() + 3), (std::vector<uint32_t>{uint32_t(n), gmt5, utc}));
}

TEST(V1MissingTimezones, WindowFollowsTheDates) {
  // The fixed zone shows the range start in its DTSTART.
  struct Case {
    std::string body;
    std::string dtstart;
  } cases[] = {
      {"DTSTART;TZID=Etc/GMT-5:18500101T100000\r\n", "STANDARD 18991231T050000 +0500 +0500"},
      {"DTSTART;TZID=Etc/GMT-5:21500101T100000\r\n", "STANDARD 21231231T050000 +0500 +0500"},
      {"DTSTART;TZID=Etc/GMT-5:20100101T100000\r\n", "STANDARD 20091231T050000 +0500 +0500"},
  };
  for (const auto& c : cases) {
    ICalendar cal = parse_calendar("BEGIN:VEVENT\r\n" + c.body + "END:VEVENT\r\n");
    const std::size_t n = cal.components.size();
    add_missing_timezones(cal, fixed_test_clock);
    EXPECT_EQ(describe_zone(cal, n), std::vector<std::string>{c.dtstart}) << c.body;
  }

  // A daylight saving rule that ended long before the window's end closes
  // with UNTIL; an open-ended rule extends the window past now.
  ICalendar ended = parse_calendar(
      "BEGIN:VEVENT\r\nDTSTART;TZID=America/Mexico_City:20180101T100000\r\nRRULE:FREQ=DAILY\r\nEND:VEVENT\r\n");
  const std::size_t n = ended.components.size();
  add_missing_timezones(ended, fixed_test_clock);
  const auto lines = describe_zone(ended, n);
  int rules = 0;
  for (const auto& line : lines) {
    if (line.find("YEARLY") == std::string::npos) continue;
    ++rules;
    EXPECT_NE(line.find("UNTIL=2022"), std::string::npos) << line;
  }
  EXPECT_EQ(rules, 2);
}

// Berlin-like transitions: the state at the range start, then last Sundays
// of March (daylight) and October (standard) at 01:00Z.
std::vector<ZoneTransition> berlin_like(std::initializer_list<std::pair<int64_t, bool>> starts) {
  std::vector<ZoneTransition> records{{"CET", std::nullopt, 1703980800, 3600, 3600, false}};
  for (const auto& [start, daylight] : starts) {
    records.push_back(ZoneTransition{daylight ? "CEST" : "CET", std::nullopt, start, records.back().offset_to,
                                     daylight ? 7200 : 3600, daylight});
  }
  return records;
}

std::vector<std::string> folded_rules(std::vector<ZoneTransition> records, int64_t range_end) {
  icalendar::timezone::fold_yearly_transitions(records, range_end);
  std::vector<std::string> out;
  for (const auto& r : records) out.push_back((r.daylight ? "D " : "S ") + (r.rule ? describe_rule(*r.rule) : "-"));
  return out;
}

TEST(V1MissingTimezones, FoldingAndPairing) {
  constexpr int64_t kMar2024 = 1711846800, kOct2024 = 1729990800, kMar2025 = 1743296400, kOct2025 = 1761440400;
  constexpr int64_t kJan2026 = 1767225600, kJun2025 = 1748736000, kJan2030 = 1893456000;
  struct Case {
    std::vector<ZoneTransition> records;
    int64_t range_end;
    std::vector<std::string> rules;
  } cases[] = {
      // Both kinds repeat up to the end: two open-ended rules.
      {berlin_like({{kMar2024, true}, {kOct2024, false}, {kMar2025, true}, {kOct2025, false}}), kJan2026,
       {"S -", "D YEARLY;BYMONTH=3;BYDAY=-1SU", "S YEARLY;BYMONTH=10;BYDAY=-1SU"}},
      // The rules stopped more than a year before the end.
      {berlin_like({{kMar2024, true}, {kOct2024, false}, {kMar2025, true}, {kOct2025, false}}), kJan2030,
       {"S -", "D YEARLY;BYMONTH=3;BYDAY=-1SU;UNTIL=20250330T010000Z",
        "S YEARLY;BYMONTH=10;BYDAY=-1SU;UNTIL=20251026T010000Z"}},
      // Only daylight is open-ended; the lone standard transition is too
      // old to pair, so the daylight rule closes.
      {berlin_like({{kMar2024, true}, {kOct2024, false}, {kMar2025, true}}), kJan2026,
       {"S -", "D YEARLY;BYMONTH=3;BYDAY=-1SU;UNTIL=20250330T010000Z", "S -"}},
      // ... and close enough to the end, it gets an open-ended rule of its own.
      {berlin_like({{kMar2024, true}, {kOct2024, false}, {kMar2025, true}}), kJun2025,
       {"S -", "D YEARLY;BYMONTH=3;BYDAY=-1SU", "S YEARLY;BYMONTH=10;BYDAY=-1SU"}},
  };
  for (const auto& c : cases) EXPECT_EQ(folded_rules(c.records, c.range_end), c.rules);

  // A daylight offset below the standard one swaps the kinds.
  std::vector<ZoneTransition> negative{{"IST", std::nullopt, 0, 3600, 3600, false},
                                       {"GMT", std::nullopt, 100, 3600, 0, true}};
  icalendar::timezone::fold_yearly_transitions(negative, kJan2026);
  EXPECT_TRUE(negative[0].daylight);
  EXPECT_FALSE(negative[1].daylight);
}

TEST(V1MissingTimezones, ObservancesAndRounding) {
  EXPECT_EQ(icalendar::timezone::round_offset_to_minutes(90), 120);
  EXPECT_EQ(icalendar::timezone::round_offset_to_minutes(89), 60);
  EXPECT_EQ(icalendar::timezone::round_offset_to_minutes(-30), -60);
  EXPECT_EQ(icalendar::timezone::round_offset_to_minutes(-29), 0);
  EXPECT_EQ(icalendar::timezone::round_offset_to_minutes(5 * 3600 + 45 * 60 + 30), 5 * 3600 + 46 * 60);

  ICalendar cal;
  cal.components.push_back(icalendar::timezone::observance_component(
      ZoneTransition{std::nullopt, std::nullopt, 0, -60, 20700, true}));
  cal.components.insert(cal.components.begin(), ICalendarComponent{});
  cal.components[0].component_ids = {1};
  EXPECT_EQ(describe_zone(cal, 0), (std::vector<std::string>{"DAYLIGHT 19691231T235900 -0001 +0545"}));

  EXPECT_EQ(icalendar::timezone::utc_date_time(kMaxInstantSeconds + 1), (CivilDateTime{0, 1, 1, 0, 0, 0, 0}));
  EXPECT_EQ(icalendar::timezone::utc_timestamp(*CivilDateTime::make(-9999, 1, 1)), 0);
  EXPECT_EQ(icalendar::timezone::utc_timestamp(*CivilDateTime::make(2024, 6, 15)), kJune2024);
}

TEST(V1MissingTimezones, DaylightCarriesTheLargerOffset) {
  ICalendar cal = parse_calendar("BEGIN:VEVENT\r\nDTSTART;TZID=Europe/Dublin:20240101T100000\r\nEND:VEVENT\r\n");
  const std::size_t n = cal.components.size();
  add_missing_timezones(cal, fixed_test_clock);
  const auto lines = describe_zone(cal, n);
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with("DAYLIGHT"); }),
            1) << ::testing::PrintToString(lines);
  for (const auto& line : lines) {
    if (line.starts_with("DAYLIGHT")) {
      EXPECT_NE(line.find(" +0100 IST"), std::string::npos) << line;
    } else {
      EXPECT_NE(line.find(" +0000 GMT"), std::string::npos) << line;
    }
  }
}

}  // namespace
}  // namespace v1::quillet
