// The iCalendar text writer: the component walk, content lines, parameters,
// value forms, recurrence rule texts, the counted size, and reading the
// written text back.
#include <gtest/gtest.h>

#include <string>

#include "v1/quillet/calendar_samples.h"
#include "v1/quillet/entry.h"
#include "v1/quillet/writer_icalendar.h"

namespace v1::quillet {
namespace {

using WVT = ICalendarValueType;
using WPN = ICalendarParameterName;
using WProp = ICalendarProperty;
using WComp = ICalendarComponentType;

ICalendarValue wtext(std::string t) { return ICalendarValue{ICalendarText{std::move(t)}}; }
ICalendarParameter wparam(uint8_t id, ICalendarParameterValue v) { return {WPN::known(id), std::move(v)}; }
ICalendarParameterValue wptext(std::string t) { return ICalendarParameterValue{ICalendarText{std::move(t)}}; }
ICalendarParameterValue wpuri(std::string t) { return ICalendarParameterValue{ICalendarUri{std::move(t)}}; }
ICalendarEntry wentry(uint8_t property, std::vector<ICalendarValue> values, std::vector<ICalendarParameter> params = {}) {
  return ICalendarEntry{WProp::known(property), std::move(params), std::move(values)};
}
ICalendarEntry wentry(std::string name, std::vector<ICalendarValue> values, std::vector<ICalendarParameter> params = {}) {
  if (auto known = WProp::find(name)) return ICalendarEntry{*known, std::move(params), std::move(values)};
  return ICalendarEntry{WProp::named(std::move(name)), std::move(params), std::move(values)};
}
ICalendarComponent wcomponent(uint8_t type, std::vector<ICalendarEntry> entries, std::vector<uint32_t> children = {}) {
  return ICalendarComponent{WComp::known(type), std::move(entries), std::move(children)};
}

PartialDateTime wdate_time(uint16_t y, uint8_t mo, uint8_t d, std::optional<uint8_t> h = {},
                           std::optional<uint8_t> mi = {}, std::optional<uint8_t> s = {}) {
  PartialDateTime t;
  t.year = y;
  t.month = mo;
  t.day = d;
  t.hour = h;
  t.minute = mi;
  t.second = s;
  return t;
}
PartialDateTime wutc(PartialDateTime t) {
  t.set_utc();
  return t;
}

std::string icalendar_written_text(const ICalendar& cal) {
  auto text = cal.to_text();
  EXPECT_TRUE(text.has_value());
  EXPECT_EQ(cal.text_size(), text ? text->size() : 0);
  return text.value_or("");
}

// The content line of one entry in a VEVENT, without its line end.
std::string icalendar_entry_line(const ICalendarEntry& e) {
  ICalendar cal{{wcomponent(WComp::kVevent, {e})}};
  const std::string text = icalendar_written_text(cal);
  const std::string head = "BEGIN:VEVENT\r\n", tail = "\r\nEND:VEVENT\r\n";
  EXPECT_TRUE(text.starts_with(head) && text.ends_with(tail)) << text;
  if (text.size() < head.size() + tail.size()) return text;
  return text.substr(head.size(), text.size() - head.size() - tail.size());
}

ICalendar icalendar_eight_lines() {
  return ICalendar{{
      wcomponent(WComp::kVcalendar, {wentry("VERSION", {wtext("2.0")}), wentry("PRODID", {wtext("x")})}, {1}),
      wcomponent(WComp::kVevent, {wentry("UID", {wtext("1")}),
                              wentry(WProp::kDtstart, {ICalendarValue{wutc(wdate_time(2024, 1, 2, 3, 4, 5))}})}),
  }};
}

TEST(V1ICalendarWriter, CalendarText) {
  const std::string text = icalendar_written_text(icalendar_eight_lines());
  EXPECT_EQ(text,
            "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:x\r\nBEGIN:VEVENT\r\nUID:1\r\n"
            "DTSTART:20240102T030405Z\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
  EXPECT_EQ(icalendar_eight_lines().text_size(), 114u);
  EXPECT_EQ(icalendar_written_text(ICalendar{}), "");
  EXPECT_EQ(ICalendar{}.text_size(), 0u);
}

TEST(V1ICalendarWriter, ComponentWalk) {
  struct Case {
    const char* what;
    std::vector<ICalendarComponent> components;
    std::string expected;
  } cases[] = {
      {"repeated and out-of-range indices; component 2 unreachable",
       {wcomponent(WComp::kVcalendar, {}, {1, 1, 5}), wcomponent(WComp::kVevent, {}), wcomponent(WComp::kVtodo, {})},
       "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n"},
      {"a child lists its ancestor",
       {wcomponent(WComp::kVcalendar, {}, {1, 2}), wcomponent(WComp::kVevent, {}, {0, 1}), wcomponent(WComp::kVtodo, {})},
       "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nEND:VEVENT\r\nBEGIN:VTODO\r\nEND:VTODO\r\nEND:VCALENDAR\r\n"},
      {"entries before children, END after the last child's END",
       {wcomponent(WComp::kVevent, {wentry("UID", {wtext("a")})}, {1}),
        wcomponent(WComp::kValarm, {wentry("ACTION", {ICalendarValue{ICalendarAction::Display}})}, {2}),
        ICalendarComponent{WComp::named("X-Inner"), {}, {}}},
       "BEGIN:VEVENT\r\nUID:a\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\nBEGIN:X-Inner\r\nEND:X-Inner\r\nEND:VALARM\r\n"
       "END:VEVENT\r\n"},
      {"stored BEGIN and END entries are left out",
       {wcomponent(WComp::kVtodo, {wentry(WProp::kBegin, {wtext("VTODO")}), wentry("UID", {wtext("b")}),
                               wentry(WProp::kEnd, {wtext("X")})})},
       "BEGIN:VTODO\r\nUID:b\r\nEND:VTODO\r\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(icalendar_written_text(ICalendar{c.components}), c.expected) << c.what;

  // Deeper than the inline stack and more components than the inline set.
  ICalendar deep;
  for (uint32_t i = 0; i < 300; ++i) {
    deep.components.push_back(wcomponent(WComp::kVevent, {}, i + 1 < 300 ? std::vector<uint32_t>{i + 1} : std::vector<uint32_t>{}));
  }
  deep.components[299].component_ids = {0, 299, 150};
  const std::string text = icalendar_written_text(deep);
  EXPECT_EQ(text.size(), 300 * (std::string("BEGIN:VEVENT\r\n").size() + std::string("END:VEVENT\r\n").size()));
}

TEST(V1ICalendarWriter, ContentLines) {
  const ICalendarValue abc{ICalendarBinary{"abc"}};
  struct Case {
    ICalendarEntry entry;
    std::string expected;
  } cases[] = {
      {wentry("SUMMARY", {wtext(std::string(80, 'a'))}),
       "SUMMARY:" + std::string(67, 'a') + "\r\n " + std::string(13, 'a')},
      {wentry(WProp::kAttach, {abc}, {wparam(WPN::kFmttype, wptext("text/plain"))}),
       "ATTACH;ENCODING=BASE64;VALUE=BINARY;FMTTYPE=text/plain:YWJj"},
      {wentry(WProp::kAttach, {abc}, {wparam(WPN::kFmttype, wptext("a")), wparam(WPN::kValue, ICalendarParameterValue{WVT::Binary})}),
       "ATTACH;ENCODING=BASE64;FMTTYPE=a;VALUE=BINARY:YWJj"},
      {wentry(WProp::kAttendee, {ICalendarValue{ICalendarUri{std::string("mailto:j@x")}}},
              {wparam(WPN::kMember, wpuri("mailto:a")), wparam(WPN::kMember, wpuri("mailto:b")),
               wparam(WPN::kCn, wptext("Doe, Jane"))}),
       "ATTENDEE;MEMBER=\"mailto:a\",\"mailto:b\";CN=\"Doe, Jane\":mailto:j@x"},
      {wentry(WProp::kAttendee, {},
              {wparam(WPN::kMember, wpuri("mailto:a")), wparam(WPN::kCn, wptext("x")),
               wparam(WPN::kMember, wpuri("mailto:b"))}),
       "ATTENDEE;MEMBER=\"mailto:a\";CN=x;MEMBER=\"mailto:b\":"},
      {wentry(WProp::kAttendee, {},
              {wparam(WPN::kRole, ICalendarParameterValue{ICalendarParticipationRole::Chair}),
               wparam(WPN::kRole, ICalendarParameterValue{ICalendarParticipationRole::ReqParticipant}),
               wparam(WPN::kPartstat, ICalendarParameterValue{ICalendarParticipationStatus::NeedsAction})}),
       "ATTENDEE;ROLE=CHAIR,REQ-PARTICIPANT;PARTSTAT=NEEDS-ACTION:"},
      {wentry("X-A", {}, {wparam(WPN::kJsptr, wptext("a")), wparam(WPN::kLabel, wptext("a:b")),
                          wparam(WPN::kCn, wptext("x^y\"z"))}),
       "X-A;JSPTR=\"a\";LABEL=\"a:b\";CN=\"x^^y^'z\":"},
      {wentry("RECURRENCE-ID", {}, {wparam(WPN::kRange, ICalendarParameterValue{false})}), "RECURRENCE-ID;RANGE=THISANDFUTURE:"},
      {wentry("X-A", {}, {ICalendarParameter{WPN::named("X-FLAG"), ICalendarParameterValue{ICalendarNull{}}},
                          ICalendarParameter{WPN::named("X-FLAG"), ICalendarParameterValue{ICalendarNull{}}},
                          wparam(WPN::kRsvp, ICalendarParameterValue{true}),
                          wparam(WPN::kSize, ICalendarParameterValue{uint64_t{1024}}),
                          wparam(WPN::kGap, ICalendarParameterValue{ICalendarDuration{true, 0, 0, 0, 5, 0}}),
                          wparam(WPN::kLinkrel, ICalendarParameterValue{*LinkRelation::find("working-copy-of")}),
                          wparam(WPN::kAltrep, ICalendarParameterValue{ICalendarUri{Data{std::nullopt, "abc"}}})}),
       "X-A;X-FLAG;X-FLAG;RSVP=TRUE;SIZE=1024;GAP=-PT5M;LINKREL=working-copy-of;\r\n ALTREP=\"data:;base64,YWJj\":"},
      {wentry(WProp::kCategories, {wtext("a,b"), wtext("c")}), "CATEGORIES:a\\,b,c"},
      {wentry(WProp::kGeo, {ICalendarValue{37.5}, ICalendarValue{-122.25}}), "GEO:37.5;-122.25"},
      {wentry("X-TWO", {wtext("a"), wtext("b;c")}), "X-TWO:a;b\\;c"},
      {wentry(WProp::kRrule, {wtext("x;y,z")}), "RRULE:x;y,z"},
      {wentry(WProp::kSummary, {wtext("x;y")}), "SUMMARY:x\\;y"},
      {wentry(WProp::kUrl, {ICalendarValue{ICalendarUri{std::string("urn:x\ny;a,b")}}}), "URL:urn:x\\ny;a,b"},
      {wentry(WProp::kAttendee, {wtext("mailto:a\r\n;b")}), "ATTENDEE:mailto:a\\r\\n;b"},
      {wentry(WProp::kUrl, {ICalendarValue{ICalendarUri{Data{"text/plain", "abc"}}}}), "URL:data:text/plain;base64,YWJj"},
      {wentry(WProp::kUrl, {ICalendarValue{ICalendarUri{Data{std::nullopt, "abc"}}}}), "URL:data:;base64,YWJj"},
      {wentry(WProp::kDtstart, {ICalendarValue{wdate_time(2024, 1, 2, 3, 4, 5)}},
              {wparam(WPN::kValue, ICalendarParameterValue{WVT::Date})}),
       "DTSTART;VALUE=DATE:20240102"},
      {wentry(WProp::kDtstart, {ICalendarValue{wdate_time(2024, 1, 2)}}), "DTSTART:20240102T000000"},
      {wentry(WProp::kDtstart, {ICalendarValue{wdate_time(2024, 1, 1, 9, 30, 0)}}, {wparam(WPN::kTzid, wptext("Europe/Paris"))}),
       "DTSTART;TZID=Europe/Paris:20240101T093000"},
      {wentry("TZOFFSETFROM", {ICalendarValue{[] {
                PartialDateTime t;
                t.tz_hour = 5;
                t.tz_minute = 0;
                t.tz_minus = true;
                return t;
              }()}}),
       "TZOFFSETFROM:-0500"},
      // A date-time under a text property writes nothing; its separators stay.
      {wentry("X-TWO", {ICalendarValue{wdate_time(2024, 1, 2)}, wtext("a")}), "X-TWO:;a"},
      {wentry(WProp::kFreebusy,
              {ICalendarValue{Box<ICalendarPeriod>(ICalendarPeriod{wutc(wdate_time(2024, 1, 2, 3, 4, 5)),
                                                                   ICalendarDuration{false, 0, 0, 1, 0, 0}})},
               ICalendarValue{Box<ICalendarPeriod>(ICalendarPeriod{wdate_time(2024, 1, 2, 3, 4, 5),
                                                                   wdate_time(2024, 1, 2, 4, 0, 0)})}},
              {wparam(WPN::kValue, ICalendarParameterValue{WVT::Date})}),
       "FREEBUSY;VALUE=DATE:20240102T030405Z/PT1H,20240102T030405/20240102T040000"},
      {wentry("X-N", {ICalendarValue{1e21}, ICalendarValue{2.0}, ICalendarValue{0.25},
                      ICalendarValue{int64_t{INT64_MIN}}, ICalendarValue{int64_t{7}}, ICalendarValue{true}}),
       "X-N:1000000000000000000000;2;0.25;-9223372036854775808;7;TRUE"},
      {wentry(WProp::kSummary, {ICalendarValue{ICalendarStatus::Cancelled}, ICalendarValue{ICalendarTransparency::Transparent},
                            ICalendarValue{ICalendarClassification::Confidential}, ICalendarValue{CalendarScale::IslamicCivil},
                            ICalendarValue{ICalendarMethod::Declinecounter}, ICalendarValue{ICalendarProximity::Disconnect}}),
       // A keyword that does not fit moves whole to the next line.
       "SUMMARY:CANCELLED;TRANSPARENT;CONFIDENTIAL;ISLAMIC-CIVIL;DECLINECOUNTER;\r\n DISCONNECT"},
      {wentry(WProp::kTrigger, {ICalendarValue{ICalendarDuration{true, 0, 0, 0, 0, 0}}}), "TRIGGER:-PT0S"},
      {wentry("X-EMPTY", {}, {wparam(WPN::kLanguage, wptext("en"))}), "X-EMPTY;LANGUAGE=en:"},
      {wentry(std::string(75, 'X'), {}), std::string(75, 'X') + "\r\n :"},
      {wentry(std::string(80, 'X'), {wtext("v")}), std::string(75, 'X') + "\r\n XXXXX:v"},
  };
  for (const auto& c : cases) EXPECT_EQ(icalendar_entry_line(c.entry), c.expected);
}

ICalendarDay wday(std::optional<int16_t> ordwk, ICalendarWeekday weekday) { return ICalendarDay{ordwk, weekday}; }

TEST(V1ICalendarWriter, RecurrenceRules) {
  using WF = ICalendarFrequency;
  using WW = ICalendarWeekday;
  const auto rule = [](WF freq) {
    ICalendarRecurrenceRule r;
    r.freq = freq;
    return r;
  };
  PartialDateTime until_plus_one = wdate_time(2024, 12, 31, 23, 59, 59);
  until_plus_one.tz_hour = 1;
  until_plus_one.tz_minute = 0;
  struct Case {
    ICalendarRecurrenceRule r;
    std::string expected;
  } cases[] = {
      {rule(WF::Weekly), "FREQ=WEEKLY"},
      {[&] {
         auto r = rule(WF::Monthly);
         r.count = 10;
         r.byday = {wday(-1, WW::Friday)};
         return r;
       }(),
       "FREQ=MONTHLY;COUNT=10;BYDAY=-1FR"},
      {[&] {
         auto r = rule(WF::Weekly);
         r.until = wdate_time(2024, 12, 31);
         r.interval = 2;
         r.byday = {wday({}, WW::Monday), wday({}, WW::Friday)};
         return r;
       }(),
       "FREQ=WEEKLY;UNTIL=20241231;INTERVAL=2;BYDAY=MO,FR"},
      {[&] {
         auto r = rule(WF::Daily);
         r.count = 0;
         r.interval = 1;
         r.until = wutc(wdate_time(2024, 12, 31, 23, 59, 59));
         return r;
       }(),
       "FREQ=DAILY;UNTIL=20241231T235959Z;INTERVAL=1"},
      {[&] {
         auto r = rule(WF::Daily);
         r.until = until_plus_one;
         return r;
       }(),
       "FREQ=DAILY;UNTIL=20241231T235959"},
      {[&] {
         auto r = rule(WF::Daily);
         r.until = wdate_time(2024, 12, 31, 23);  // no minute: a date
         return r;
       }(),
       "FREQ=DAILY;UNTIL=20241231"},
      {[&] {
         auto r = rule(WF::Yearly);
         r.bymonth = {-5};
         r.rscale = CalendarScale::Chinese;
         return r;
       }(),
       "FREQ=YEARLY;BYMONTH=5L;RSCALE=CHINESE"},
      {[&] {
         auto r = rule(WF::Monthly);
         r.skip = ICalendarSkip::Forward;
         r.wkst = WW::Monday;
         return r;
       }(),
       "FREQ=MONTHLY;WKST=MO;RSCALE=GREGORIAN;SKIP=FORWARD"},
      {[&] {
         auto r = rule(WF::Secondly);
         r.wkst = WW::Sunday;
         r.bysetpos = {400, -1, -1};
         r.byweekno = {-53};
         r.byyearday = {-366, 1};
         r.bymonthday = {-31, 15};
         r.byday = {wday(0, WW::Tuesday), wday(53, WW::Saturday)};
         r.byhour = {150};
         r.byminute = {0, 59};
         r.bysecond = {60};
         r.bymonth = {13, 1};
         return r;
       }(),
       // Part names and numbers fold at the 75th octet wherever it falls.
       "FREQ=SECONDLY;BYSECOND=60;BYMINUTE=0,59;BYHOUR=150;BYDAY=0TU,53SA;BYM\r\n ONTHDAY=-31,15;BYYEARDAY=-366,1;"
       "BYWEEKNO=-53;BYMONTH=13,1;BYSETPOS=400,-1,\r\n -1;WKST=SU"},
  };
  for (const auto& c : cases) {
    const std::string line = icalendar_entry_line(wentry(WProp::kRrule, {ICalendarValue{Box<ICalendarRecurrenceRule>(c.r)}}));
    EXPECT_EQ(line, "RRULE:" + c.expected);
  }
  // The rule text fills each line to 75 octets, folding inside a number.
  auto long_rule = rule(WF::Daily);
  for (int i = 0; i < 10; ++i) long_rule.bysetpos.push_back(10000 + i);
  const std::string folded = icalendar_entry_line(wentry(WProp::kRrule, {ICalendarValue{Box<ICalendarRecurrenceRule>(long_rule)}}));
  EXPECT_EQ(folded, "RRULE:FREQ=DAILY;BYSETPOS=10000,10001,10002,10003,10004,10005,10006,10007,1\r\n 0008,10009");
}

// Takes what it is given until its budget of pieces is spent.
struct ICalendarLimitedSink {
  std::string out;
  int pieces = 0;
  bool write_str(std::string_view text) {
    if (pieces-- <= 0) return false;
    out.append(text);
    return true;
  }
};

TEST(V1ICalendarWriter, Failures) {
  // The sink refuses the first hand-over: nothing is written.
  ICalendarLimitedSink refusing{.out = {}, .pieces = 0};
  EXPECT_EQ(icalendar_eight_lines().write_to(refusing), std::unexpected(WriteError{WriteError::Kind::SinkRefused}));
  EXPECT_EQ(refusing.out, "");
  // A model text that is not UTF-8 fails the hand-over of the buffer that
  // holds it; what went before stays with the sink.
  ICalendar bad{{wcomponent(WComp::kVevent, {wentry("UID", {wtext(std::string(300, 'a'))}), wentry("UID", {wtext("\xFF")})})}};
  std::string out;
  StringSink sink{out};
  EXPECT_EQ(bad.write_to(sink), std::unexpected(WriteError{WriteError::Kind::InvalidUtf8}));
  EXPECT_FALSE(bad.to_text().has_value());
  EXPECT_EQ(bad.text_size(), 0u);
}

// Records the pieces it is handed.
struct ICalendarPieceSink {
  std::vector<std::string> pieces;
  bool write_str(std::string_view text) {
    pieces.emplace_back(text);
    return true;
  }
};

TEST(V1ICalendarWriter, LongCalendarInBufferedPieces) {
  ICalendarComponent event = wcomponent(WComp::kVevent, {});
  for (int i = 0; i < 200; ++i) {
    event.entries.push_back(wentry(WProp::kDescription, {wtext("entry " + std::to_string(i) + " \xC3\xA9 " + std::string(40, 'x'))}));
  }
  const ICalendar cal{{event}};
  ICalendarPieceSink sink;
  ASSERT_TRUE(cal.write_to(sink).has_value());
  std::string joined;
  for (const auto& piece : sink.pieces) {
    EXPECT_LE(piece.size(), LineBuffer::kSize);
    joined += piece;
  }
  EXPECT_GT(sink.pieces.size(), 2u);
  EXPECT_EQ(joined.size(), cal.text_size());
  Parser parser(joined);
  const Entry again = parser.entry();
  ASSERT_TRUE(std::holds_alternative<ICalendar>(again.value));
  EXPECT_EQ(std::get<ICalendar>(again.value), cal);
}

TEST(V1ICalendarWriter, ReadsBackEqual) {
  for (const std::string_view text : test_data::kCalendarSamples) {
    Parser first(text);
    const Entry e = first.entry();
    const auto* cal = std::get_if<ICalendar>(&e.value);
    ASSERT_NE(cal, nullptr) << text;
    const std::string written = icalendar_written_text(*cal);
    Parser second(written);
    const Entry again = second.entry();
    const auto* cal_again = std::get_if<ICalendar>(&again.value);
    ASSERT_NE(cal_again, nullptr) << written;
    EXPECT_EQ(*cal_again, *cal) << written;
  }
}

}  // namespace
}  // namespace v1::quillet
