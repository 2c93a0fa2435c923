// Alarm triggers from calendar text, the alarm iterator with snoozed ids,
// and default alerts.
#include <gtest/gtest.h>

#include <string>

#include "v1/groupware/calendar_alarms.h"
#include "v1/quillet/entry.h"

namespace v1::groupware::calendar {
namespace {

quillet::ICalendar alarm_calendar(const std::string& body) {
  const std::string text = "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\n" + body + "END:VEVENT\r\nEND:VCALENDAR\r\n";
  quillet::Parser parser(text);
  auto entry = parser.entry();
  auto* calendar = std::get_if<quillet::ICalendar>(&entry.value);
  EXPECT_TRUE(calendar != nullptr) << body;
  return calendar ? *calendar : quillet::ICalendar{};
}

// The trigger of the event component's own lines (component 1).
std::optional<AlarmTrigger> trigger_of(const std::string& lines) {
  const auto calendar = alarm_calendar(lines);
  if (calendar.components.size() < 2) return std::nullopt;
  return AlarmTrigger::parse(calendar.components[1].entries, 1, 0);
}

TEST(V1CalendarAlarms, Triggers) {
  const struct {
    std::string lines;
    std::optional<AlarmTrigger> expected;
  } cases[] = {
      {"TRIGGER:-PT15M\r\n", AlarmTrigger{0, 0, -900, 0, 1, 0, 0}},
      {"TRIGGER;RELATED=END:P1W2D\r\n", AlarmTrigger{1, 9, 0, 0, 1, 0, 0}},
      {"TRIGGER;RELATED=END;RELATED=START:PT1H\r\n", AlarmTrigger{0, 0, 3600, 0, 1, 0, 0}},
      {"TRIGGER;VALUE=DATE-TIME:20250101T090000Z\r\n", AlarmTrigger{2, 0, 1735722000, 0, 1, 0, 0}},
      {"TRIGGER;VALUE=DATE-TIME:20250101T090000\r\n", AlarmTrigger{3, 0, 1735722000, 0, 1, 0, 0}},
      {"TRIGGER;VALUE=DATE-TIME;TZID=Nowhere/Zone:20250101T090000\r\n", AlarmTrigger{3, 0, 1735722000, 0, 1, 0, 0}},
      {"TRIGGER;VALUE=DATE-TIME;TZID=Europe/Berlin:20250101T100000\r\n", AlarmTrigger{2, 0, 1735722000, 0, 1, 0, 0}},
      {"TRIGGER;VALUE=DATE-TIME:20251301T090000Z\r\n", std::nullopt},
      {"TRIGGER:-PT15M\r\nTRIGGER:\r\n", std::nullopt},
      {"ACTION:DISPLAY\r\n", std::nullopt},
      {"TRIGGER:PT0S\r\nACTION:Email\r\n", AlarmTrigger{0, 0, 0, 0, 1, 0, 1}},
      {"TRIGGER:PT0S\r\nACTION:EMAILS\r\n", AlarmTrigger{0, 0, 0, 0, 1, 0, 0}},
      {"TRIGGER:PT0S\r\nDESCRIPTION:Reminder @email\r\n", AlarmTrigger{0, 0, 0, 0, 1, 0, 1}},
      {"TRIGGER:PT0S\r\nDESCRIPTION;DERIVED=TRUE:Reminder @email\r\n", AlarmTrigger{0, 0, 0, 0, 1, 0, 0}},
      {"TRIGGER:PT0S\r\nDESCRIPTION;DERIVED=FALSE:Reminder @email\r\n", AlarmTrigger{0, 0, 0, 0, 1, 0, 1}},
      {"TRIGGER:PT0S\r\nSUMMARY:Reminder @Email\r\n", AlarmTrigger{0, 0, 0, 0, 1, 0, 0}},
  };
  for (const auto& c : cases) EXPECT_EQ(trigger_of(c.lines), c.expected) << c.lines;
  // A negative fixed instant uses both halves.
  const auto early = trigger_of("TRIGGER;VALUE=DATE-TIME:19000101T000000Z\r\n");
  ASSERT_TRUE(early.has_value());
  EXPECT_EQ(early->time_value(), -2208988800);
}

TEST(V1CalendarAlarms, TzidFromTheObjectIsNotConsulted) {
  const std::string text =
      "BEGIN:VCALENDAR\r\nBEGIN:VTIMEZONE\r\nTZID:Custom\r\nX-LIC-LOCATION:Europe/Berlin\r\nEND:VTIMEZONE\r\n"
      "BEGIN:VALARM\r\nTRIGGER;VALUE=DATE-TIME;TZID=Custom:20250101T090000\r\nEND:VALARM\r\nEND:VCALENDAR\r\n";
  quillet::Parser parser(text);
  auto entry = parser.entry();
  const auto& calendar = std::get<quillet::ICalendar>(entry.value);
  AlarmIter alarms(calendar.components);
  const auto first = alarms.next();
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(first->kind, AlarmTrigger::kFloating);
  EXPECT_EQ(first->component_index, 2);
  EXPECT_FALSE(alarms.next().has_value());
}

TEST(V1CalendarAlarms, IteratorWithSnoozedAlarms) {
  const std::string text =
      "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nTRIGGER:PT1M\r\n"
      "BEGIN:VALARM\r\nUID:a1\r\nJSID:first\r\nTRIGGER:-PT5M\r\nEND:VALARM\r\n"
      "BEGIN:VALARM\r\nUID:a1\r\nTRIGGER:-PT6M\r\nEND:VALARM\r\n"
      "BEGIN:VALARM\r\nUID:a1\r\nJSID:third\r\nEND:VALARM\r\n"
      "BEGIN:VALARM\r\nTRIGGER:PT0S\r\nRELATED-TO;RELTYPE=SNOOZE:a1\r\nRELATED-TO;RELTYPE=PARENT:a1\r\n"
      "RELATED-TO;RELTYPE=SNOOZE:b\r\nEND:VALARM\r\n"
      "END:VEVENT\r\nEND:VCALENDAR\r\n";
  quillet::Parser parser(text);
  auto entry = parser.entry();
  const auto& calendar = std::get<quillet::ICalendar>(entry.value);
  std::vector<AlarmInfo> found;
  AlarmIter alarms(calendar.components);
  while (auto info = alarms.next()) found.push_back(std::move(*info));
  ASSERT_EQ(found.size(), 4u);
  // The event itself carries a TRIGGER and is yielded like an alarm.
  EXPECT_EQ(found[0].component_index, 1);
  EXPECT_EQ(found[0].seconds, 60);
  EXPECT_EQ(found[1].seconds, -300);
  EXPECT_EQ(found[2].seconds, -360);
  EXPECT_EQ(found[3].snoozed, (std::vector<std::string>{"first", "third"}));
  EXPECT_TRUE(found[1].snoozed.empty());
}

TEST(V1CalendarAlarms, DefaultAlerts) {
  std::vector<AlarmEntry> entries(1);
  quillet::ICalendarDuration huge;
  huge.weeks = 400000000;
  quillet::ICalendarDuration before = huge;
  before.neg = true;
  quillet::ICalendarDuration quarter;
  quarter.neg = true;
  quarter.minutes = 15;
  push_default_alarms(entries,
                      {{quarter, DefaultAlert::kEmail}, {huge, DefaultAlert::kFromEnd | 1u}, {before, 0}}, 65535);
  ASSERT_EQ(entries.size(), 4u);
  AlarmEntry expected;
  expected.source = AlarmEntry::kDefaultAlert;
  expected.seconds = -900;
  expected.id = 65535;
  expected.email = 1;
  EXPECT_EQ(entries[1], expected);
  expected = AlarmEntry{};
  expected.source = AlarmEntry::kDefaultAlert;
  expected.kind = AlarmTrigger::kFromEnd;
  expected.days = 2147483647;
  expected.id = 0;
  EXPECT_EQ(entries[2], expected);
  EXPECT_EQ(entries[3].days, -2147483647);
  EXPECT_EQ(entries[3].id, 1);
}

}  // namespace
}  // namespace v1::groupware::calendar
