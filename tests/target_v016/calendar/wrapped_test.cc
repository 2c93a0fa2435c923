// Calendar texts wrapped into a whole calendar for the v0.16 parser.
#include "target_v016/calendar/wrapped.h"

#include <gtest/gtest.h>

namespace target_v016::calendar {
namespace {

TEST(WrappedCalendar, EventBodyParsesInsideItsWrapper) {
  auto calendar = parse_wrapped(kEventHead, "UID:1\r\nSUMMARY:Lunch\r\n", kEventTail);
  ASSERT_TRUE(calendar);
  EXPECT_EQ(calendar->to_string(),
            "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:1\r\nSUMMARY:Lunch\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
}

TEST(WrappedCalendar, TimeZoneBodyParsesInsideACalendar) {
  auto calendar = parse_wrapped(kCalendarHead, "BEGIN:VTIMEZONE\r\nTZID:Custom\r\nEND:VTIMEZONE\r\n", kCalendarTail);
  ASSERT_TRUE(calendar);
  EXPECT_EQ(calendar->components.size(), 2u);
}

TEST(WrappedCalendar, TextThatIsNoCalendarGivesNone) {
  EXPECT_FALSE(parse_wrapped("", "not a calendar\r\n", ""));
  EXPECT_FALSE(parse_wrapped("", "", ""));
  EXPECT_FALSE(parse_wrapped("BEGIN:VCARD\r\n", "FN:x\r\n", "END:VCARD\r\n"));
}

}  // namespace
}  // namespace target_v016::calendar
