// The variables of the calendar e-mail templates of both versions,
// stored as one byte; names match exactly.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace generic::calendar {

struct CalendarTemplateVariable {
  std::uint8_t id = 0;  // 0 "page_title" ... 20 "rsvp"

  std::string_view name() const;
  // The variable named exactly `name`, or
  // "Unknown calendar template variable: <name>".
  static std::expected<CalendarTemplateVariable, std::string> parse(std::string_view name);

  friend bool operator==(CalendarTemplateVariable, CalendarTemplateVariable) = default;
};

}  // namespace generic::calendar
