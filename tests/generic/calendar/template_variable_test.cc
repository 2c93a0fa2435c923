// The calendar template variables: exact name lookup.
#include "generic/calendar/template_variable.h"

#include <gtest/gtest.h>

namespace generic::calendar {
namespace {

TEST(CalendarTemplate, VariableLookupIsExact) {
  EXPECT_EQ(CalendarTemplateVariable::parse("rsvp")->id, 20);
  EXPECT_EQ(CalendarTemplateVariable::parse("page_title")->id, 0);
  for (const char* name : {"Lang", "lang ", "", "event"}) {
    auto v = CalendarTemplateVariable::parse(name);
    ASSERT_FALSE(v);
    EXPECT_EQ(v.error(), std::string("Unknown calendar template variable: ") + name);
  }
}

}  // namespace
}  // namespace generic::calendar
