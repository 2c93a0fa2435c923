// The folding writer, its primitives and the iCalendar writer, with fixed
// expected texts and parse-back round trips.
#include <gtest/gtest.h>

#include "v016/quillet/entry.h"
#include "v016/quillet/writer.h"

namespace v016::quillet {
namespace {

using N = ICalendarParameterName;
using Vt = ICalendarValueType;

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::size_t from = 0;
  for (std::size_t at; (at = text.find("\r\n", from)) != std::string::npos; from = at + 2) {
    out.push_back(text.substr(from, at - from));
  }
  if (from < text.size()) out.push_back(text.substr(from));
  return out;
}

TEST(FoldingWriterTest, FoldsAtSeventyFiveOctets) {
  std::string out;
  FoldingWriter w(out);
  w.write_str(std::string(200, 'a'));
  const auto l = lines(out);
  ASSERT_EQ(l.size(), 3u);
  EXPECT_EQ(l[0], std::string(75, 'a'));
  EXPECT_EQ(l[1], " " + std::string(74, 'a'));
  EXPECT_EQ(l[2], " " + std::string(51, 'a'));

  std::string full;
  FoldingWriter f(full);
  f.write_str(std::string(75, 'x'));
  EXPECT_EQ(full, std::string(75, 'x'));
  f.write_str("y");
  EXPECT_EQ(full, std::string(75, 'x') + "\r\n y");

  std::string split;
  FoldingWriter s(split, 70);
  s.write_str("abcdefghij");
  EXPECT_EQ(split, "abcde\r\n fghij");
  EXPECT_EQ(s.line_len(), 6u);

  std::string wide;
  FoldingWriter c(wide, 74);
  write_text(c, "\xC3\xA9", false, false);
  EXPECT_EQ(wide, "\r\n \xC3\xA9");
  std::string narrow;
  FoldingWriter n(narrow, 74);
  write_text(n, "e", false, false);
  EXPECT_EQ(narrow, "e");

  // A multi-byte character is never split by flowing text.
  std::string flowing;
  FoldingWriter fl(flowing, 74);
  fl.write_str("\xC3\xA9xyz");
  EXPECT_EQ(flowing, "\r\n \xC3\xA9xyz");
}

TEST(FoldingWriterTest, TextAndParameterEscapes) {
  auto text = [](std::string_view s, bool semi, bool comma) {
    std::string out;
    FoldingWriter w(out);
    write_text(w, s, semi, comma);
    return out;
  };
  EXPECT_EQ(text("a;b,c", false, false), "a;b,c");
  EXPECT_EQ(text("a;b,c", true, true), "a\\;b\\,c");
  EXPECT_EQ(text("x\\y\nz\r\"", false, false), "x\\\\y\\nz\\r\"");
  auto param = [](std::string_view s) {
    std::string out;
    FoldingWriter w(out);
    write_param_value(w, s);
    return out;
  };
  EXPECT_EQ(param("a,b"), "\"a,b\"");
  EXPECT_EQ(param("mailto:x@y"), "\"mailto:x@y\"");
  EXPECT_EQ(param("a\tb"), "a\tb");
  EXPECT_EQ(param("a\x0B" "b"), "ab");
  EXPECT_EQ(param("say \"hi\""), "\"say \\\"hi\\\"\"");
  EXPECT_EQ(param(""), "");
  auto b64 = [](std::string_view s) {
    std::string out;
    FoldingWriter w(out);
    write_base64(w, s);
    return out;
  };
  EXPECT_EQ(b64(""), "");
  EXPECT_EQ(b64(std::string(1, '\0')), "AA==");
  EXPECT_EQ(b64("abc"), "YWJj");
  std::string uri;
  FoldingWriter w(uri);
  write_uri(w, Uri(Data{std::nullopt, "abc"}), true);
  EXPECT_EQ(uri, "data:;base64\\,YWJj");
  std::string ts;
  write_utc_timestamp(ts, 0);
  ts += ' ';
  write_utc_timestamp(ts, -1);
  EXPECT_EQ(ts, "19700101T000000Z 19691231T235959Z");
}

ICalendar parse_writer(std::string_view text) {
  Parser p(text);
  Entry e = p.entry();
  EXPECT_TRUE(std::holds_alternative<ICalendar>(e.value)) << text;
  return std::holds_alternative<ICalendar>(e.value) ? std::get<ICalendar>(e.value) : ICalendar{};
}

// Writes `text`'s calendar and checks the written text and that it parses
// back to the same calendar.
void expect_written(std::string_view text, std::string_view want) {
  const ICalendar cal = parse_writer(text);
  const std::string written = cal.to_string();
  EXPECT_EQ(written, want);
  // An offset other than UTC is not written, so such a value cannot come
  // back the same.
  if (text.find("+0200") == std::string_view::npos) {
    EXPECT_EQ(parse_writer(written), cal) << written;
  }
}

std::string entry_line(const ICalendarEntry& e) {
  std::string out;
  write_icalendar_entries(out, {e});
  return out;
}

TEST(ICalendarWriterTest, ComponentsAndEntries) {
  expect_written("BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n", "BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n");
  expect_written(
      "BEGIN:VCALENDAR\nBEGIN:VEVENT\nSUMMARY:a\\, b\nBEGIN:VALARM\nACTION:DISPLAY\nEND:VALARM\nDTSTART:20240101T"
      "100000Z\nEND:VEVENT\nBEGIN:VTIMEZONE\nTZOFFSETFROM:-0500\nTZOFFSETTO:+0000\nEND:VTIMEZONE\nEND:VCALENDAR\n",
      "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nSUMMARY:a\\, b\r\nDTSTART:20240101T100000Z\r\nBEGIN:VALARM\r\n"
      "ACTION:DISPLAY\r\nEND:VALARM\r\nEND:VEVENT\r\nBEGIN:VTIMEZONE\r\nTZOFFSETFROM:-0500\r\nTZOFFSETTO:+0000\r\n"
      "END:VTIMEZONE\r\nEND:VCALENDAR\r\n");
  const char* lines_in[][2] = {
      {"DTSTART;VALUE=DATE:20240101", "DTSTART;VALUE=DATE:20240101"},
      {"DTSTART:20240101T100000+0200", "DTSTART:20240101T100000"},
      {"EXDATE:20240101T100000Z,20240102T100000Z,20240103T100000Z",
       "EXDATE:20240101T100000Z,20240102T100000Z,20240103T100000Z"},
      {"REQUEST-STATUS:2.0;Success", "REQUEST-STATUS:2.0;Success"},
      {"RRULE:FREQ=SOMETIMES;BYDAY=MO,TU", "RRULE:FREQ=SOMETIMES;BYDAY=MO,TU"},
      {"SUMMARY:a;b,c", "SUMMARY:a\\;b\\,c"},
      {"GEO:37.5;-122", "GEO:37.5;-122"},
      {"ATTENDEE;MEMBER=\"mailto:a@x\",\"mailto:b@x\":mailto:c@x",
       "ATTENDEE;MEMBER=\"mailto:a@x\",\"mailto:b@x\":mailto:c@x"},
      {"ATTENDEE;MEMBER=\"mailto:a@x\";ROLE=CHAIR;MEMBER=\"mailto:b@x\":x",
       "ATTENDEE;MEMBER=\"mailto:a@x\";ROLE=CHAIR;MEMBER=\"mailto:b@x\":x"},
      {"ATTENDEE;ROLE=CHAIR,OPT-PARTICIPANT;RSVP=TRUE;CN=\"Doe, J\":x",
       "ATTENDEE;ROLE=CHAIR,OPT-PARTICIPANT;RSVP=TRUE;CN=\"Doe, J\":x"},
      {"X-A;X-FOO;X-FOO=v:x", "X-A;X-FOO;X-FOO=v:x"},
      {"DTSTART;RANGE=THISANDFUTURE;TZID=Europe/Berlin:20240101T100000",
       "DTSTART;RANGE=THISANDFUTURE;TZID=Europe/Berlin:20240101T100000"},
      {"FREEBUSY:19970308T160000Z/PT3H,19970308T200000Z/19970308T210000Z",
       "FREEBUSY:19970308T160000Z/PT3H,19970308T200000Z/19970308T210000Z"},
      {"TRIGGER;RELATED=END:-PT15M", "TRIGGER;RELATED=END:-PT15M"},
      {"SUMMARY:", "SUMMARY:"},
  };
  for (const auto& l : lines_in) {
    expect_written(std::string("BEGIN:VEVENT\r\n") + l[0] + "\r\nEND:VEVENT\r\n",
                   std::string("BEGIN:VEVENT\r\n") + l[1] + "\r\nEND:VEVENT\r\n");
  }
}

TEST(ICalendarWriterTest, BinaryNullParametersAndLongNames) {
  ICalendarEntry attach{ICalendarProperty::parse("ATTACH").value(),
                        {{N::Fmttype, std::string("image/png")}},
                        {Binary{"abc"}}};
  EXPECT_EQ(entry_line(attach), "ATTACH;ENCODING=BASE64;FMTTYPE=image/png:YWJj\r\n");
  ICalendarEntry nulls{ICalendarProperty::free_form("X-A"),
                       {{N::free_form("X-P"), std::string("a")},
                        {N::free_form("X-P"), ParamNull{}},
                        {N::free_form("X-P"), std::string("b")}},
                       {}};
  EXPECT_EQ(entry_line(nulls), "X-A;X-P=a,;X-P=b:\r\n");

  const std::string name75(75, 'X');
  EXPECT_EQ(entry_line({ICalendarProperty::free_form(name75), {}, {Text{"v"}}}), name75 + "\r\n :v\r\n");
  const std::string name80(80, 'X');
  EXPECT_EQ(entry_line({ICalendarProperty::free_form(name80), {}, {}}),
            std::string(75, 'X') + "\r\n XXXXX:\r\n");

  ICalendar cal;
  cal.components.push_back({ICalendarComponentType::free_form(std::string(72, 'C')), {}, {}});
  EXPECT_EQ(cal.to_string(), "BEGIN:\r\n " + std::string(72, 'C') + "\r\nEND:\r\n " + std::string(72, 'C') + "\r\n");
  cal.components[0].component_type = ICalendarComponentType::free_form(std::string(69, 'C'));
  EXPECT_EQ(lines(cal.to_string())[0], "BEGIN:" + std::string(69, 'C'));

  // A damaged child list is neither followed out of range nor twice.
  ICalendar damaged;
  damaged.components.push_back({ICalendarComponentType::VCalendar, {}, {1, 7, 1}});
  damaged.components.push_back({ICalendarComponentType::VEvent, {}, {0, 1}});
  EXPECT_EQ(damaged.to_string(), "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
}

TEST(ICalendarWriterTest, LongValuesFoldAndParseBack) {
  const std::string summary(200, 's');
  const std::string text = "BEGIN:VEVENT\r\nSUMMARY:" + summary + "\r\nDESCRIPTION:" + std::string(40, 'd') +
                           "\xC3\xA9\xE2\x82\xAC" + std::string(60, 'e') + "\r\nEND:VEVENT\r\n";
  const ICalendar cal = parse_writer(text);
  const std::string written = cal.to_string();
  for (const auto& l : lines(written)) EXPECT_LE(l.size(), 75u) << l;
  EXPECT_EQ(parse_writer(written), cal);
}

}  // namespace
}  // namespace v016::quillet
