#include "generic/calendar/template_variable.h"

#include <array>

namespace generic::calendar {
namespace {

constexpr std::array<std::string_view, 21> kCalendarTemplateVariableNames = {
    "page_title", "lang",  "dir",     "header", "footer",   "event_title",     "event_description",
    "event_details", "actions", "action_url", "action_name", "attendees_title", "attendees", "key",
    "color",      "changed", "value", "link",   "logo_cid", "old_value",       "rsvp",
};

}  // namespace

std::string_view CalendarTemplateVariable::name() const {
  return id < kCalendarTemplateVariableNames.size() ? kCalendarTemplateVariableNames[id] : std::string_view();
}

std::expected<CalendarTemplateVariable, std::string> CalendarTemplateVariable::parse(std::string_view name) {
  for (std::size_t i = 0; i < kCalendarTemplateVariableNames.size(); ++i) {
    if (kCalendarTemplateVariableNames[i] == name) return CalendarTemplateVariable{static_cast<std::uint8_t>(i)};
  }
  return std::unexpected("Unknown calendar template variable: " + std::string(name));
}

}  // namespace generic::calendar
