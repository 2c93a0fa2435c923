// The built-in calendar mail templates: they compile, and they use the
// values and blocks the mails fill in.
#include "v1/common/config/calendar_templates.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <variant>

#include "generic/calendar/template_variable.h"
#include "v1/utils/template/template.h"

namespace v1::common::config {
namespace {

using CalendarTemplate = v1::utils::template_::Template<CalendarTemplateVariable>;

// The names of every variable and block the template refers to.
std::set<std::string> names_used(const CalendarTemplate& t) {
  std::set<std::string> out;
  for (const auto& item : t.items) {
    if (const auto* v = std::get_if<v1::utils::template_::VariableItem<CalendarTemplateVariable>>(&item))
      out.insert(std::string(v->variable.name()));
    if (const auto* b = std::get_if<v1::utils::template_::BlockItem<CalendarTemplateVariable>>(&item))
      out.insert(std::string(b->variable.name()));
  }
  return out;
}

TEST(CalendarTemplates, BothCompileWithTheirValues) {
  auto alarm = CalendarTemplate::parse(alarm_template_text());
  ASSERT_TRUE(alarm) << alarm.error();
  auto invitation = CalendarTemplate::parse(invitation_template_text());
  ASSERT_TRUE(invitation) << invitation.error();

  const std::set<std::string> alarm_values = {"lang",          "dir",        "page_title",  "logo_cid",
                                              "header",        "event_title", "event_description",
                                              "event_details", "key",        "value",       "attendees_title",
                                              "attendees",     "action_name", "action_url", "link",
                                              "footer"};
  EXPECT_EQ(names_used(*alarm), alarm_values);
  std::set<std::string> invitation_values = alarm_values;
  invitation_values.insert({"changed", "old_value", "color", "rsvp", "actions"});
  EXPECT_EQ(names_used(*invitation), invitation_values);
}

}  // namespace
}  // namespace v1::common::config
