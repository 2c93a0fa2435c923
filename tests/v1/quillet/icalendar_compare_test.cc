// Comparing iCalendar texts: structurally when both parse, else byte for
// byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "v1/quillet/icalendar_compare.h"

namespace v1::quillet {
namespace {

std::string calendar_text(const std::string& body) {
  return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//x//y\r\n" + body + "END:VCALENDAR\r\n";
}

TEST(ICalendarTextsEqual, Cases) {
  const std::string event = calendar_text(
      "BEGIN:VEVENT\r\nUID:1\r\nDTSTART:20260101T100000Z\r\nSUMMARY:Talk\r\nEND:VEVENT\r\n");
  struct Case {
    std::string a;
    std::string b;
    bool equal;
    const char* what;
  };
  const std::vector<Case> cases{
      {"", "", true, "two empty texts"},
      {"", event, false, "empty against a calendar"},
      {event, event, true, "identical"},
      {event,
       "BEGIN:VCALENDAR\nVERSION:2.0\nPRODID:-//x//y\nBEGIN:VEVENT\nUID:1\nDTSTART:20260101T100000Z\nSUMMARY:Ta\n lk\n"
       "END:VEVENT\nEND:VCALENDAR\n",
       true, "other line ends and folding"},
      {event,
       calendar_text("BEGIN:VEVENT\r\nDTSTART:20260101T100000Z\r\nUID:1\r\nSUMMARY:Talk\r\nEND:VEVENT\r\n"), false,
       "properties in another order"},
      {event, event + "BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n", true, "content after the first object"},
      {event,
       calendar_text("BEGIN:VEVENT\r\nUID:1\r\nDTSTART;TZID=Etc/UTC:20260101T100000\r\nSUMMARY:Talk\r\n"
                     "END:VEVENT\r\n"),
       false, "the same instant in a zone"},
      {calendar_text("X-ABC:1\r\n"), calendar_text("X-abc:1\r\n"), false, "non-standard name case"},
      {"BEGIN:VCARD\r\nVERSION:4.0\r\nFN:A\r\nEND:VCARD\r\n", "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:A\r\nEND:VCARD\r\n",
       true, "identical cards"},
      {"BEGIN:VCARD\r\nVERSION:4.0\r\nFN:A\r\nEND:VCARD\r\n", "BEGIN:VCARD\nVERSION:4.0\nFN:A\nEND:VCARD\n", false,
       "cards compare their bytes"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(icalendar_texts_equal(c.a, c.b), c.equal) << c.what;
    EXPECT_EQ(icalendar_texts_equal(c.b, c.a), c.equal) << c.what << " (swapped)";
  }
}

}  // namespace
}  // namespace v1::quillet
