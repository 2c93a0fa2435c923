#include "target_v1/groupware/event_next_alarm.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "v1/quillet/entry.h"
#include "v1/quillet/parser.h"

namespace target_v1::groupware {
namespace {

constexpr uint32_t kAlarmOwnerAccount = 16;
constexpr int64_t kCallTime = 1893456000;  // 2030-01-01T00:00:00Z

// A default alert as a stored calendar holds it.
alerts::DefaultAlert stored_alert(std::string id, bool negative, uint32_t hours, uint32_t minutes, uint16_t flags) {
  alerts::DefaultAlert a;
  a.id = std::move(id);
  a.field1 = negative ? 1 : 0;
  a.field2[8] = static_cast<uint8_t>(hours);
  a.field2[12] = static_cast<uint8_t>(minutes);
  a.field4 = flags;
  return a;
}

struct AlarmCase {
  const char* name;
  const char* body;  // the VEVENT's lines
  bool enabled = true;
  uint16_t flags = 0;
  bool owner_takes_defaults = false;
  std::vector<alerts::StoredPreference> calendar = {};  // calendar 1 of the owner
  bool entry = true;
  int64_t due = 0;
  std::optional<int64_t> recurrence_id = std::nullopt;
  uint16_t source = 0;
  uint16_t identifier = 2;  // the VALARM's component index
  bool email = false;
};

std::vector<AlarmEntry> run_next_alarms(const AlarmCase& c) {
  const std::string text = std::string("BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:x\r\n") + c.body +
                           "END:VEVENT\r\nEND:VCALENDAR\r\n";
  v1::quillet::Parser parser(text);
  v1::quillet::Entry parsed = parser.entry();
  const auto* calendar = std::get_if<v1::quillet::ICalendar>(&parsed.value);
  EXPECT_NE(calendar, nullptr);
  if (calendar == nullptr) return {};
  const EventTimes times = expand_time_ranges(calendar->components, 3000);
  std::vector<EventUserProperties> users;
  if (c.owner_takes_defaults) users.push_back({kAlarmOwnerAccount, 0, {{0, 3}}});
  alerts::AlertsSource source;
  source.read_calendar = [&](uint32_t owner, uint32_t id)
      -> std::expected<std::optional<std::vector<alerts::StoredPreference>>, v1::trc::Error> {
    EXPECT_EQ(owner, kAlarmOwnerAccount);
    if (id != 1) return std::optional<std::vector<alerts::StoredPreference>>();
    return std::optional<std::vector<alerts::StoredPreference>>(c.calendar);
  };
  source.member_of = [](uint32_t) -> std::expected<std::vector<uint32_t>, v1::trc::Error> {
    return std::vector<uint32_t>{};
  };
  NextAlarmInput input;
  input.alarms_enabled = c.enabled;
  input.owner = kAlarmOwnerAccount;
  input.calendars = {1};
  input.now = kCallTime;
  input.components = &calendar->components;
  input.times = &times;
  input.users = &users;
  input.flags = c.flags;
  alerts::AlertsContext context;
  auto entries = next_alarms(context, source, input);
  EXPECT_TRUE(entries) << entries.error().to_string();
  return entries ? *entries : std::vector<AlarmEntry>{};
}

const char* const kQuarterBefore = "BEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:-PT15M\r\nEND:VALARM\r\n";

TEST(NextAlarm, ChoosesTheEarliestAlarmAfterTheCallTime) {
  const std::string one_hour_ahead = std::string("DTSTART:20300101T010000Z\r\nDURATION:PT1H\r\n") + kQuarterBefore;
  const std::string daily =
      std::string("DTSTART:20291230T100000Z\r\nDURATION:PT1H\r\nRRULE:FREQ=DAILY;COUNT=1000\r\n") + kQuarterBefore;
  const std::string floating = std::string("DTSTART:20300101T010000\r\nDURATION:PT1H\r\n") + kQuarterBefore;
  const std::string floating_east = std::string("DTSTART:20300101T030000\r\nDURATION:PT1H\r\n") + kQuarterBefore;
  const std::string mail = "DTSTART:20300101T010000Z\r\nDURATION:PT1H\r\n"
                           "BEGIN:VALARM\r\nACTION:EMAIL\r\nTRIGGER:-PT15M\r\nEND:VALARM\r\n";
  const std::string past_instant = "DTSTART:20300105T010000Z\r\n"
                                   "BEGIN:VALARM\r\nTRIGGER;VALUE=DATE-TIME:20291231T000000Z\r\nEND:VALARM\r\n";
  const std::string future_instant = "DTSTART:20300105T010000Z\r\n"
                                     "BEGIN:VALARM\r\nTRIGGER;VALUE=DATE-TIME:20300102T000000Z\r\nEND:VALARM\r\n";
  alerts::StoredPreference east;
  east.account_id = kAlarmOwnerAccount;
  east.flags = 1;
  east.time_zone = uint16_t{0x8000 | (60 + 1440)};  // +01:00
  alerts::StoredPreference defaults;
  defaults.account_id = kAlarmOwnerAccount;
  defaults.flags = 1;
  defaults.default_alerts = {stored_alert("timed", true, 0, 10, 0x1), stored_alert("all-day", true, 1, 0, 0x0),
                             stored_alert("timed", true, 0, 20, 0x1)};
  const std::string dated = "DTSTART;VALUE=DATE:20300102\r\n";

  const AlarmCase cases[] = {
      {.name = "one hour ahead, 15 minutes before", .body = one_hour_ahead.c_str(), .due = kCallTime + 2700},
      {.name = "alarms switched off", .body = one_hour_ahead.c_str(), .enabled = false, .entry = false},
      {.name = "the event says no alarms", .body = one_hour_ahead.c_str(), .flags = 0x8, .entry = false},
      // The first instance after the call time; its start is the recurrence id.
      {.name = "daily", .body = daily.c_str(), .due = kCallTime + 9 * 3600 + 45 * 60,
       .recurrence_id = kCallTime + 10 * 3600},
      {.name = "floating without a zone reads as UTC", .body = floating.c_str(), .due = kCallTime + 2700},
      // 03:00 at +01:00 is 02:00 UTC.
      {.name = "floating in the calendar's zone", .body = floating_east.c_str(), .calendar = {east},
       .due = kCallTime + 6300},
      {.name = "e-mail alarm", .body = mail.c_str(), .due = kCallTime + 2700, .email = true},
      {.name = "absolute alarm in the past", .body = past_instant.c_str(), .entry = false},
      {.name = "absolute alarm in the future", .body = future_instant.c_str(), .due = kCallTime + 86400},
      // A date start takes only the alerts without a time of day: 2030-01-02
      // minus one hour.
      {.name = "default alert of a dated event", .body = dated.c_str(), .owner_takes_defaults = true,
       .calendar = {defaults}, .due = kCallTime + 23 * 3600, .source = 2, .identifier = 0},
  };
  for (const AlarmCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto entries = run_next_alarms(c);
    if (!c.entry) {
      EXPECT_TRUE(entries.empty());
      continue;
    }
    ASSERT_EQ(entries.size(), 1u);
    const AlarmEntry& e = entries[0];
    EXPECT_EQ(e.holder_kind, 0u);
    EXPECT_EQ(e.due, c.due);
    EXPECT_EQ(e.recurrence_id, c.recurrence_id);
    EXPECT_EQ(e.source, c.source);
    EXPECT_EQ(e.identifier, c.identifier);
    EXPECT_EQ(e.component, 1);
    EXPECT_EQ(e.email, c.email);
    if (c.email) {
      EXPECT_EQ(e.event_start, kCallTime + 3600);
      EXPECT_EQ(e.event_end, kCallTime + 7200);
    }
  }
}

TEST(NextAlarm, TimedDefaultAlertsAreTakenOncePerIdentifier) {
  alerts::StoredPreference defaults;
  defaults.account_id = kAlarmOwnerAccount;
  defaults.flags = 1;
  // The second "timed" alert is skipped though it would fire earlier.
  defaults.default_alerts = {stored_alert("timed", true, 0, 10, 0x1), stored_alert("all-day", true, 1, 0, 0x0),
                             stored_alert("timed", true, 0, 50, 0x3)};
  AlarmCase c{.name = "timed", .body = "DTSTART:20300101T010000Z\r\n", .owner_takes_defaults = true,
              .calendar = {defaults}};
  const auto entries = run_next_alarms(c);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].due, kCallTime + 3000);
  EXPECT_EQ(entries[0].source, 2);
  EXPECT_EQ(entries[0].identifier, 0);
  EXPECT_FALSE(entries[0].email);
}

TEST(NextAlarm, TimeOfDayComesFromTheFirstEventWithoutRecurrenceId) {
  const struct {
    const char* components;
    bool timed;
  } cases[] = {
      {"BEGIN:VEVENT\r\nDTSTART:20300101T010000Z\r\nEND:VEVENT\r\n", true},
      {"BEGIN:VEVENT\r\nDTSTART;VALUE=DATE:20300101\r\nEND:VEVENT\r\n", false},
      {"BEGIN:VEVENT\r\nDTSTART:20300101T010000Z\r\nSHOW-WITHOUT-TIME:TRUE\r\nEND:VEVENT\r\n", false},
      {"BEGIN:VEVENT\r\nRECURRENCE-ID;VALUE=DATE:20300101\r\nDTSTART;VALUE=DATE:20300101\r\nEND:VEVENT\r\n"
       "BEGIN:VEVENT\r\nDTSTART:20300101T010000Z\r\nEND:VEVENT\r\n",
       true},
      {"BEGIN:VEVENT\r\nEND:VEVENT\r\n", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.components);
    const std::string text = std::string("BEGIN:VCALENDAR\r\n") + c.components + "END:VCALENDAR\r\n";
    v1::quillet::Parser parser(text);
    v1::quillet::Entry parsed = parser.entry();
    const auto* calendar = std::get_if<v1::quillet::ICalendar>(&parsed.value);
    ASSERT_NE(calendar, nullptr);
    EXPECT_EQ(event_has_time_of_day(calendar->components), c.timed);
  }
}

}  // namespace
}  // namespace target_v1::groupware
