// The iCalendar reader: the component tree, parameters and their values,
// property values by kind, encodings, strict mode and its errors.
#include <gtest/gtest.h>

#include <string>

#include "platform/text/ascii.h"
#include "v1/quillet/entry.h"

namespace v1::quillet {
namespace {

using T = ICalendarValueType;
using PN = ICalendarParameterName;

Entry read(std::string_view text, bool strict = false) {
  Parser p(text);
  p.strict = strict;
  return p.entry();
}

// The one entry of a VEVENT holding `line`.
ICalendarEntry only_entry(std::string_view line) {
  const std::string text = "BEGIN:VEVENT\r\n" + std::string(line) + "\r\nEND:VEVENT\r\n";
  Entry e = read(text);
  auto* cal = std::get_if<ICalendar>(&e.value);
  EXPECT_TRUE(cal != nullptr) << line;
  if (cal == nullptr || cal->components[0].entries.size() != 1) {
    ADD_FAILURE() << "not one entry: " << line;
    return {};
  }
  return cal->components[0].entries[0];
}

ICalendarParameter param(uint8_t id, ICalendarParameterValue v) { return ICalendarParameter{PN::known(id), std::move(v)}; }
ICalendarParameter other(std::string name, ICalendarParameterValue v) {
  return ICalendarParameter{PN::named(std::move(name)), std::move(v)};
}
ICalendarValue text(std::string t) { return ICalendarValue{ICalendarText{std::move(t)}}; }
ICalendarParameterValue ptext(std::string t) { return ICalendarParameterValue{ICalendarText{std::move(t)}}; }

PartialDateTime date(uint16_t y, uint8_t m, uint8_t d) {
  PartialDateTime t;
  t.year = y;
  t.month = m;
  t.day = d;
  return t;
}
PartialDateTime utc(uint16_t y, uint8_t m, uint8_t d, uint8_t h, uint8_t mi, uint8_t s) {
  PartialDateTime t = date(y, m, d);
  t.hour = h;
  t.minute = mi;
  t.second = s;
  t.set_utc();
  return t;
}

TEST(V1ICalendar, ComponentTree) {
  Entry e = read(
      "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nSUMMARY:a\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\nEND:VALARM\r\n"
      "DTSTAMP:20240101T000000Z\r\nEND:VEVENT\r\nBEGIN:VTIMEZONE\r\nEND:VTIMEZONE\r\nEND:VCALENDAR\r\nX:rest\r\n");
  auto& cal = std::get<ICalendar>(e.value);
  ASSERT_EQ(cal.components.size(), 4u);
  using C = ICalendarComponentType;
  EXPECT_EQ(cal.components[0].component_type.id, C::kVcalendar);
  EXPECT_EQ(cal.components[1].component_type.id, C::kVevent);
  EXPECT_EQ(cal.components[2].component_type.id, C::kValarm);
  EXPECT_EQ(cal.components[3].component_type.id, C::kVtimezone);
  EXPECT_EQ(cal.components[0].component_ids, (std::vector<uint32_t>{1, 3}));
  EXPECT_EQ(cal.components[1].component_ids, (std::vector<uint32_t>{2}));
  // Entries after a child still belong to the parent.
  EXPECT_EQ(cal.components[1].entries.size(), 2u);
  EXPECT_EQ(cal.components[2].entries[0].values[0], ICalendarValue{ICalendarAction::Display});
}

TEST(V1ICalendar, StrictErrorsAndLenientRecovery) {
  const std::string mismatch = "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nEND:VTODO\r\nBEGIN:VTODO\r\nEND:VTODO\r\nEND:VCALENDAR\r\n";
  Entry lenient = read(mismatch);
  EXPECT_EQ(std::get<ICalendar>(lenient.value).components.size(), 3u);
  EXPECT_EQ(std::get<ICalendar>(lenient.value).components[0].component_ids, (std::vector<uint32_t>{1, 2}));
  EXPECT_EQ(read(mismatch, true),
            (Entry{UnexpectedComponentEnd{ICalendarComponentType::known(ICalendarComponentType::kVevent),
                                          ICalendarComponentType::known(ICalendarComponentType::kVtodo)}}));

  struct Case {
    std::string text;
    Entry strict;
  } cases[] = {
      {"BEGIN:VCALENDAR\r\nBEGIN:X-FOO\r\nEND:x-foo\r\nEND:VCALENDAR\r\n",
       Entry{UnexpectedComponentEnd{ICalendarComponentType::named("X-FOO"), ICalendarComponentType::named("x-foo")}}},
      {"BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nSUMMARY:x\r\n", Entry{UnterminatedComponent{"VEVENT"}}},
      {"BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n", Entry{InvalidLine{"BEGIN:VCALENDAR"}}},
      {"BEGIN:VEVENT\r\nSUMMARY\r\nEND:VEVENT\r\n", Entry{InvalidLine{"SUMMARY"}}},
      {"BEGIN:VEVENT\r\nBEGIN;X=1\r\nEND:VEVENT\r\n", Entry{InvalidLine{"BEGIN"}}},
      {"BEGIN:VEVENT\r\nEND;X=1\r\n", Entry{InvalidLine{"END"}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(read(c.text, true), c.strict) << c.text;
    EXPECT_TRUE(std::holds_alternative<ICalendar>(read(c.text, false).value)) << c.text;
  }
  // Matching names in strict mode.
  EXPECT_TRUE(std::holds_alternative<ICalendar>(
      read("BEGIN:VCALENDAR\r\nBEGIN:X-FOO\r\nEND:X-FOO\r\nBEGIN:VEVENT\r\nEND:vevent\r\nEND:VCALENDAR\r\n", true).value));
  // The root closed, every child closed: the tree in both modes.
  EXPECT_TRUE(std::holds_alternative<ICalendar>(
      read("BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nEND:VEVENT\r\n", true).value));
}

TEST(V1ICalendar, LinesAndParameters) {
  struct Case {
    std::string line;
    std::vector<ICalendarParameter> params;
    std::vector<ICalendarValue> values;
  } cases[] = {
      {"SUMMARY;LANGUAGE=en", {param(PN::kLanguage, ptext("en"))}, {}},
      {"ATTENDEE,X=1;CN=A:urn:x", {}, {ICalendarValue{ICalendarUri{std::string("urn:x")}}}},
      {"SUMMARY;RSVP:x", {param(PN::kRsvp, ICalendarParameterValue{ICalendarNull{}})}, {text("x")}},
      {"SUMMARY;X-P=a,b:x", {other("X-P", ptext("a")), other("X-P", ptext("b"))}, {text("x")}},
      {"ATTENDEE;PARTSTAT=accepted;ROLE=X-BOSS;RSVP=TRUE;CN=\"Doe, J\":mailto:j@x",
       {param(PN::kPartstat, ICalendarParameterValue{ICalendarParticipationStatus::Accepted}),
        param(PN::kRole, ptext("X-BOSS")), param(PN::kRsvp, ICalendarParameterValue{true}),
        param(PN::kCn, ptext("Doe, J"))},
       {ICalendarValue{ICalendarUri{std::string("mailto:j@x")}}}},
      {"ATTACH;SIZE=-1024;ORDER=big:u",
       {param(PN::kSize, ICalendarParameterValue{uint64_t{1024}}), param(PN::kOrder, ptext("big"))},
       {ICalendarValue{ICalendarUri{std::string("u")}}}},
      {"RECURRENCE-ID;RANGE=THISANDPRIOR;RANGE=thisandfuture:20240101T000000Z",
       {param(PN::kRange, ICalendarParameterValue{true})},
       {ICalendarValue{utc(2024, 1, 1, 0, 0, 0)}}},
      {"X;MEMBER=\"mailto:a\",\"mailto:b\":v",
       {param(PN::kMember, ICalendarParameterValue{ICalendarUri{std::string("mailto:a")}}),
        param(PN::kMember, ICalendarParameterValue{ICalendarUri{std::string("mailto:b")}})},
       {text("v")}},
      {"X;GAP=-PT5M;GAP=soon:v",
       {param(PN::kGap, ICalendarParameterValue{ICalendarDuration{true, 0, 0, 0, 5, 0}}), param(PN::kGap, ptext("soon"))},
       {text("v")}},
      {"X;LINKREL=Successor-Version:v",
       {param(PN::kLinkrel, ICalendarParameterValue{*LinkRelation::find("successor-version")})},
       {text("v")}},
      {"SUMMARY;VALUE=X-CUSTOM:a", {param(PN::kValue, ptext("X-CUSTOM"))}, {text("a")}},
      {"SUMMARY;CHARSET=iso-8859-1;ENCODING=QUOTED-PRINTABLE:caf=E9", {}, {text("caf\xC3\xA9")}},
  };
  for (const auto& c : cases) {
    const ICalendarEntry e = only_entry(c.line);
    EXPECT_EQ(e.params, c.params) << c.line;
    EXPECT_EQ(e.values, c.values) << c.line;
  }
  // Blank lines, empty names and (lenient) lines without a colon leave no
  // entry.
  Entry e = read("BEGIN:VEVENT\r\n\r\n:x\r\nSUMMARY\r\nEND:VEVENT\r\n");
  EXPECT_TRUE(std::get<ICalendar>(e.value).components[0].entries.empty());
  EXPECT_EQ(only_entry("X-WR-CALNAME:a").name.as_str(), "X-WR-CALNAME");
}

TEST(V1ICalendar, PropertyValues) {
  const ICalendarParameter value_date = param(PN::kValue, ICalendarParameterValue{T::Date});
  const ICalendarParameter value_binary = param(PN::kValue, ICalendarParameterValue{T::Binary});
  struct Case {
    std::string line;
    std::vector<ICalendarValue> values;
    std::vector<ICalendarParameter> params;
  } cases[] = {
      {"CATEGORIES:a,b", {text("a"), text("b")}, {}},
      {"CATEGORIES:a,,b", {text("a"), text(""), text("b")}, {}},
      {"SUMMARY:a,b", {text("a,b")}, {}},
      {"SUMMARY:", {}, {}},
      {"X-FOO:a;b", {text("a"), text("b")}, {}},
      {"GEO:37.5;-122.1", {ICalendarValue{37.5}, ICalendarValue{-122.1}}, {}},
      {"DTSTART;VALUE=DATE:20240101", {ICalendarValue{date(2024, 1, 1)}}, {value_date}},
      {"DTSTART:20240101", {ICalendarValue{date(2024, 1, 1)}}, {value_date}},
      {"DTSTART:garbage", {text("garbage")}, {}},
      {"STATUS:CONFIRMED", {ICalendarValue{ICalendarStatus::Confirmed}}, {}},
      {"STATUS:X-WAITING", {text("X-WAITING")}, {}},
      {"STATUS;VALUE=TEXT:CONFIRMED", {ICalendarValue{ICalendarStatus::Confirmed}}, {param(PN::kValue, ICalendarParameterValue{T::Text})}},
      {"URL:http://x/a\\,b", {ICalendarValue{ICalendarUri{std::string("http://x/a\\,b")}}}, {}},
      {"DESCRIPTION:a\\,b", {text("a,b")}, {}},
      {"ATTACH;ENCODING=BASE64;VALUE=BINARY:AAEC", {ICalendarValue{ICalendarBinary{std::string("\x00\x01\x02", 3)}}}, {value_binary}},
      {"ATTACH;ENCODING=BASE64:AAEC", {ICalendarValue{ICalendarBinary{std::string("\x00\x01\x02", 3)}}}, {value_binary}},
      {"DESCRIPTION;ENCODING=QUOTED-PRINTABLE:a=3Db", {text("a=b")}, {}},
      {"SHOW-WITHOUT-TIME:yes", {ICalendarValue{false}}, {}},
      {"TRIGGER:-PT15M", {ICalendarValue{ICalendarDuration{true, 0, 0, 0, 15, 0}}}, {}},
      {"TRIGGER;VALUE=DATE-TIME:20240101T090000Z", {ICalendarValue{utc(2024, 1, 1, 9, 0, 0)}},
       {param(PN::kValue, ICalendarParameterValue{T::DateTime})}},
      {"PRIORITY:5", {ICalendarValue{int64_t{5}}}, {}},
      {"PRIORITY:high", {text("high")}, {}},
      {"TZOFFSETFROM:-0530", {[] {
         PartialDateTime t;
         t.tz_hour = 5;
         t.tz_minute = 30;
         t.tz_minus = true;
         return ICalendarValue{t};
       }()}, {}},
      {"X;VALUE=TIME:101112Z", {[] {
         PartialDateTime t;
         t.hour = 10;
         t.minute = 11;
         t.second = 12;
         t.set_utc();
         return ICalendarValue{t};
       }()}, {param(PN::kValue, ICalendarParameterValue{T::Time})}},
      {"CLASS:private", {ICalendarValue{ICalendarClassification::Private}}, {}},
      {"CALSCALE:GREGORIAN", {ICalendarValue{CalendarScale::Gregorian}}, {}},
  };
  for (const auto& c : cases) {
    const ICalendarEntry e = only_entry(c.line);
    EXPECT_EQ(e.values, c.values) << c.line;
    EXPECT_EQ(e.params, c.params) << c.line;
  }
  const ICalendarEntry fb = only_entry("FREEBUSY:20240101T090000Z/PT1H,20240101T120000Z/20240101T130000Z");
  ASSERT_EQ(fb.values.size(), 2u);
  EXPECT_EQ(fb.values[0], (ICalendarValue{Box<ICalendarPeriod>(
                              ICalendarPeriod{utc(2024, 1, 1, 9, 0, 0), ICalendarDuration{false, 0, 0, 1, 0, 0}})}));
  EXPECT_EQ(fb.values[1], (ICalendarValue{Box<ICalendarPeriod>(
                              ICalendarPeriod{utc(2024, 1, 1, 12, 0, 0), utc(2024, 1, 1, 13, 0, 0)})}));
  const ICalendarEntry rule = only_entry("RRULE:FREQ=DAILY;COUNT=3");
  ASSERT_EQ(rule.values.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<Box<ICalendarRecurrenceRule>>(rule.values[0].value));
  EXPECT_EQ(only_entry("RRULE:COUNT=3").values, std::vector<ICalendarValue>{text("COUNT=3")});
}

// Names and texts of the model are UTF-8: ill-formed bytes in an unknown
// property or parameter name become U+FFFD, as they do in values, so the
// archive (which holds only UTF-8) can take the calendar.
TEST(V1ICalendar, IllFormedNamesBecomeReplacementCharacters) {
  const std::string fffd = "\xEF\xBF\xBD";
  struct Case {
    std::string line;
    ICalendarEntry want;
  } cases[] = {
      {"UID\xFF:1", {ICalendarProperty(ICalendarProperty::named("UID" + fffd)), {}, {text("1")}}},
      {"X-A;X-P\xAA=v:x",
       {ICalendarProperty(ICalendarProperty::named("X-A")), {other("X-P" + fffd, ptext("v"))}, {text("x")}}},
      {"X-A;X-\xC3P:x",
       {ICalendarProperty(ICalendarProperty::named("X-A")),
        {other("X-" + fffd + "P", ICalendarParameterValue{ICalendarNull{}})},
        {text("x")}}},
  };
  for (const Case& c : cases) EXPECT_EQ(only_entry(c.line), c.want) << c.line;
}

TEST(V1ICalendar, Vocabulary) {
  EXPECT_EQ(ICalendarProperty::find("bEgIn")->id, ICalendarProperty::kBegin);
  EXPECT_FALSE(ICalendarProperty::find("DTSTART "));
  EXPECT_EQ(ICalendarParameterName::find("SCHEDULE-FORCE-SEND")->id, PN::kScheduleForceSend);
  EXPECT_FALSE(ICalendarParameterName::find("X-SEVENTEEN-BYTES"));
  const auto geo = ICalendarProperty(*ICalendarProperty::find("GEO")).value_info();
  EXPECT_EQ(geo.type, T::Float);
  EXPECT_EQ(geo.separator, ICalendarValueSeparator::Semicolon);
  const auto fb = ICalendarProperty(*ICalendarProperty::find("FREEBUSY")).value_info();
  EXPECT_EQ(fb.type, T::Period);
  EXPECT_EQ(fb.separator, ICalendarValueSeparator::Comma);
  const auto x = ICalendarProperty(ICalendarProperty::named("X-A")).value_info();
  EXPECT_EQ(x.type, T::Text);
  EXPECT_EQ(x.separator, ICalendarValueSeparator::Semicolon);
  // Every known name is found again from its text, in lower case too.
  for (uint8_t id = 0; id < ICalendarPropertyNames::kCount; ++id) {
    if (id == ICalendarProperty::kMemberOther) continue;
    const std::string name(ICalendarProperty::known(id).as_str());
    EXPECT_EQ(ICalendarProperty::find(platform::text::ascii_lowercase(name))->id, id) << name;
  }
  for (uint8_t id = 0; id < ICalendarParameterNames::kCount; ++id) {
    EXPECT_EQ(ICalendarParameterName::find(PN::known(id).as_str())->id, id);
  }
  for (uint8_t id = 0; id < ICalendarComponentNames::kCount; ++id) {
    EXPECT_EQ(ICalendarComponentType::find(ICalendarComponentType::known(id).as_str())->id, id);
  }
  for (uint8_t id = 0; id < 133; ++id) EXPECT_EQ(LinkRelation::find(LinkRelation{id}.as_str()), LinkRelation{id});
  EXPECT_EQ(LinkRelation{0}.as_str(), "about");
  EXPECT_EQ(LinkRelation{127}.as_str(), "up");
  EXPECT_EQ(LinkRelation{132}.as_str(), "working-copy-of");
}

}  // namespace
}  // namespace v1::quillet
