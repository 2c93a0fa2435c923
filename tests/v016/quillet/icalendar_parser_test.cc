// The parser entry and the iCalendar reader.
#include <gtest/gtest.h>

#include "v016/quillet/entry.h"

namespace v016::quillet {
namespace {

using Vt = ICalendarValueType;
using N = ICalendarParameterName;

ICalendar calendar(std::string_view text, bool strict = false) {
  Parser p(text);
  p.strict = strict;
  Entry e = p.entry();
  EXPECT_TRUE(std::holds_alternative<ICalendar>(e.value)) << text;
  return std::holds_alternative<ICalendar>(e.value) ? std::get<ICalendar>(e.value) : ICalendar{};
}

// The entries of the first VEVENT-or-top component holding `lines`.
ICalendarEntry one_entry(std::string_view line) {
  const std::string text = "BEGIN:VEVENT\r\n" + std::string(line) + "\r\nEND:VEVENT\r\n";
  const ICalendar cal = calendar(text);
  EXPECT_EQ(cal.components.size(), 1u);
  EXPECT_EQ(cal.components[0].entries.size(), 1u) << line;
  return cal.components[0].entries.empty() ? ICalendarEntry{} : cal.components[0].entries[0];
}

ICalendarValue text(std::string s) { return Text{std::move(s)}; }

TEST(EntryTest, FindsObjectsAndReportsOtherLines) {
  struct Case {
    const char* text;
    std::size_t variant;
  } cases[] = {
      {"", 6},
      {" \r\n\r\n", 6},
      {"begin:vcard\r\nEND:VCARD\r\n", 0},
      {"\xEF\xBB\xBF" "BEGIN:VCARD\r\nEND:VCARD\r\n", 0},
      {" BEGIN : VTODO \r\nEND:VTODO\r\n", 1},
      {"VERSION:2.0\r\nBEGIN:VCALENDAR\r\n", 2},
      {"BEGIN:VCARD;X=1\r\n", 2},
      {"BEGIN\r\n", 2},
  };
  for (const auto& c : cases) {
    Parser p(c.text);
    EXPECT_EQ(p.entry().value.index(), c.variant) << c.text;
  }
  Parser p("VERSION:2.0\r\nBEGIN:X-THING\r\nEND:X-THING\r\n");
  EXPECT_EQ(p.entry(), Entry{InvalidLine{"VERSION:2.0"}});
  const Entry e = p.entry();
  ASSERT_TRUE(std::holds_alternative<ICalendar>(e.value));
  EXPECT_EQ(std::get<ICalendar>(e.value).components[0].component_type, ICalendarComponentType::free_form("X-THING"));
  EXPECT_EQ(p.entry(), Entry{Eof{}});

  Parser bom("\xEF\xBB\xBF\r\nBEGIN:VCARD\r\nEND:VCARD\r\n");
  EXPECT_EQ(bom.entry(), Entry{InvalidLine{"\xEF\xBB\xBF"}});
  EXPECT_TRUE(std::holds_alternative<VCard>(bom.entry().value));

  Parser empty_name("BEGIN:\r\nEND:\r\n");
  EXPECT_EQ(std::get<ICalendar>(empty_name.entry().value).components[0].component_type,
            ICalendarComponentType::free_form(""));
}

TEST(ICalendarParserTest, ComponentTree) {
  const ICalendar cal = calendar(
      "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nSUMMARY:a\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\n"
      "END:VALARM\r\nend:vevent\r\nPRODID:x\r\nBEGIN:VTIMEZONE\r\nEND:VTIMEZONE\r\nEND:VCALENDAR\r\n");
  ASSERT_EQ(cal.components.size(), 4u);
  EXPECT_EQ(cal.components[0].component_ids, (std::vector<uint32_t>{1, 3}));
  EXPECT_EQ(cal.components[1].component_ids, (std::vector<uint32_t>{2}));
  EXPECT_EQ(cal.components[0].entries.size(), 2u);
  EXPECT_EQ(cal.components[0].entries[1].name.as_str(), "PRODID");
  EXPECT_EQ(cal.components[2].entries[0].values, (std::vector<ICalendarValue>{ICalendarAction::Display}));
  EXPECT_EQ(cal.components[3].component_type.id, ICalendarComponentType::VTimezone);
}

TEST(ICalendarParserTest, LenientAndStrictStructure) {
  const char* mismatched = "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nEND:VTODO\r\nX:1\r\nEND:VCALENDAR\r\n";
  const ICalendar cal = calendar(mismatched);
  EXPECT_EQ(cal.components[0].entries.size(), 1u);
  Parser strict(mismatched);
  strict.strict = true;
  EXPECT_EQ(strict.entry(), (Entry{UnexpectedComponentEnd{ICalendarComponentType::VEvent, ICalendarComponentType::VTodo}}));

  Parser custom("BEGIN:X-CUSTOM\r\nEND:x-custom\r\n");
  custom.strict = true;
  EXPECT_TRUE(std::holds_alternative<UnexpectedComponentEnd>(custom.entry().value));

  const char* cut = "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nSUMMARY:a\r\n";
  EXPECT_EQ(calendar(cut).components.size(), 2u);
  Parser cut_strict(cut);
  cut_strict.strict = true;
  EXPECT_EQ(cut_strict.entry(), Entry{UnterminatedComponent{"VEVENT"}});

  const char* bad = "BEGIN:VEVENT\r\nJUNK\r\nBEGIN\r\n\r\nEND:VEVENT\r\n";
  EXPECT_TRUE(calendar(bad).components[0].entries.empty());
  Parser bad_strict(bad);
  bad_strict.strict = true;
  EXPECT_EQ(bad_strict.entry(), Entry{InvalidLine{"JUNK"}});
  Parser begin_strict("BEGIN:VEVENT\r\nBEGIN\r\nEND:VEVENT\r\n");
  begin_strict.strict = true;
  EXPECT_EQ(begin_strict.entry(), Entry{InvalidLine{"BEGIN"}});

  // The parser stands after the object, so the next object follows.
  Parser two("BEGIN:VEVENT\r\nEND:VEVENT\r\nBEGIN:VTODO\r\nEND:VTODO\r\n");
  two.entry();
  EXPECT_EQ(std::get<ICalendar>(two.entry().value).components[0].component_type.id, ICalendarComponentType::VTodo);
}

TEST(ICalendarParserTest, Parameters) {
  const ICalendarEntry attendee =
      one_entry("ATTENDEE;ROLE=CHAIR;X-FOO=a,b;CUTYPE=ALIEN;MEMBER=\"mailto:a@x\",\"mailto:b@x\";RSVP=TRUE;SIZE=-5;"
                "RANGE=THISANDPRIOR;LINKREL=next;GAP=PT5M;CN=\"Doe; John\";X-NULL:mailto:c@x");
  const std::vector<ICalendarParameter> want = {
      {N::Role, ICalendarParticipationRole::Chair},
      {N::free_form("X-FOO"), std::string("a")},
      {N::free_form("X-FOO"), std::string("b")},
      {N::Cutype, std::string("ALIEN")},
      {N::Member, Uri(UriLocation{"mailto:a@x"})},
      {N::Member, Uri(UriLocation{"mailto:b@x"})},
      {N::Rsvp, true},
      {N::Size, uint64_t{5}},
      {N::Linkrel, LinkRelation{73}},
      {N::Gap, ICalendarDuration{false, 0, 0, 0, 5, 0}},
      {N::Cn, std::string("Doe; John")},
      {N::free_form("X-NULL"), ParamNull{}},
  };
  EXPECT_EQ(attendee.params, want);
  EXPECT_EQ(attendee.values, (std::vector<ICalendarValue>{Uri(UriLocation{"mailto:c@x"})}));

  EXPECT_EQ(one_entry("DTSTART;RANGE=thisandfuture:20240101").params[0], (ICalendarParameter{N::Range, true}));
  EXPECT_EQ(one_entry("X-A,junk;CN=z:v").params, std::vector<ICalendarParameter>{});
  EXPECT_EQ(one_entry("X-A,junk;CN=z:v").values, (std::vector<ICalendarValue>{text("v")}));
  const ICalendarEntry no_colon = one_entry("SUMMARY;LANGUAGE=en");
  EXPECT_EQ(no_colon.params.size(), 1u);
  EXPECT_TRUE(no_colon.values.empty());
}

TEST(ICalendarParserTest, ValueParameterAndDates) {
  const ICalendarEntry e = one_entry("DTSTART;VALUE=DATE;TZID=Europe/Berlin:20240101");
  EXPECT_EQ(e.params, (std::vector<ICalendarParameter>{{N::Tzid, std::string("Europe/Berlin")}, {N::Value, Vt::Date}}));
  EXPECT_TRUE(one_entry("DTSTART:20240101T100000Z").params.empty());
  EXPECT_EQ(one_entry("DTSTART:20240101").params, (std::vector<ICalendarParameter>{{N::Value, Vt::Date}}));
  const ICalendarEntry rdate = one_entry("RDATE:20240101,20240102T100000");
  PartialDateTime d1, d2;
  d1.year = 2024, d1.month = 1, d1.day = 1;
  d2.year = 2024, d2.month = 1, d2.day = 2;
  EXPECT_EQ(rdate.values, (std::vector<ICalendarValue>{d1, d2}));
  EXPECT_EQ(rdate.params, (std::vector<ICalendarParameter>{{N::Value, Vt::Date}}));
}

TEST(ICalendarParserTest, ValuesByKind) {
  struct Case {
    const char* line;
    std::vector<ICalendarValue> values;
  } cases[] = {
      {"SUMMARY:", {}},
      {"SUMMARY:a\\, b\\; c", {text("a, b; c")}},
      {"CATEGORIES:a,,b", {text("a"), text(""), text("b")}},
      {"CATEGORIES:\"a,b\"", {text("\"a"), text("b\"")}},
      {"CATEGORIES:a\\,b", {text("a,b")}},
      {"X-THING:;a;b", {text("a"), text("b")}},
      {"GEO:37.5;-122", {ICalendarValue(std::in_place_index<7>, 37.5), ICalendarValue(std::in_place_index<7>, -122.0)}},
      {"GEO:here;1", {text("here"), ICalendarValue(std::in_place_index<7>, 1.0)}},
      {"STATUS;VALUE=TEXT:CONFIRMED", {ICalendarStatus::Confirmed}},
      {"PRIORITY;VALUE=TEXT:1", {text("1")}},
      {"PERCENT-COMPLETE:50%", {text("50%")}},
      {"SHOW-WITHOUT-TIME:yes", {ICalendarValue(std::in_place_index<1>, false)}},
      {"SEQUENCE: 1", {text(" 1")}},
      {"PRIORITY:2", {ICalendarValue(std::in_place_index<8>, int64_t{2})}},
      {"TRANSP:transparent", {ICalendarTransparency::Transparent}},
      {"BUSYTYPE:FREE", {ICalendarFreeBusyType::Free}},
      {"CALSCALE:gregorian", {CalendarScale::Gregorian}},
      {"DURATION:PT1H", {ICalendarDuration{false, 0, 0, 1, 0, 0}}},
      {"TZOFFSETFROM:-0500", {PartialDateTime{{}, {}, {}, {}, {}, {}, 5, 0, true}}},
      {"SUMMARY;ENCODING=QUOTED-PRINTABLE:caf=E9", {text("caf\xC3\xA9")}},
      {"SUMMARY;ENCODING=BASE64:/w==", {Binary{"\xFF"}}},
      {"SUMMARY;ENCODING=b:aGk=", {text("hi")}},
      {"X-A.B:v", {text("v")}},
  };
  for (const auto& c : cases) EXPECT_EQ(one_entry(c.line).values, c.values) << c.line;
  EXPECT_EQ(one_entry("X-A.B:v").name, ICalendarProperty::free_form("X-A.B"));
}

TEST(ICalendarParserTest, RecurrenceAndPeriods) {
  const ICalendarEntry rrule = one_entry("RRULE:FREQ=DAILY;COUNT=2");
  ASSERT_EQ(rrule.values.size(), 1u);
  EXPECT_EQ(kind_of(rrule.values[0]), ValueKind::RecurrenceRule);
  EXPECT_EQ(one_entry("RRULE:FREQ=SOMETIMES;BYDAY=MO,TU").values, (std::vector<ICalendarValue>{text("FREQ=SOMETIMES;BYDAY=MO,TU")}));
  EXPECT_EQ(kind_of(one_entry("STATUS;VALUE=RECUR:FREQ=DAILY").values[0]), ValueKind::RecurrenceRule);
  const ICalendarEntry fb = one_entry("FREEBUSY:19970308T160000Z/PT3H,19970308T200000Z/19970308T210000Z");
  ASSERT_EQ(fb.values.size(), 2u);
  EXPECT_EQ(std::get<ICalendarPeriod>(fb.values[0]).index(), 1u);
  EXPECT_EQ(std::get<ICalendarPeriod>(fb.values[1]).index(), 0u);
}

}  // namespace
}  // namespace v016::quillet
