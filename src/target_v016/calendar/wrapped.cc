#include "target_v016/calendar/wrapped.h"

#include <string>
#include <utility>

#include "v016/quillet/entry.h"
#include "v016/quillet/parser.h"

namespace target_v016::calendar {

std::optional<v016::quillet::ICalendar> parse_wrapped(std::string_view head, std::string_view body,
                                                      std::string_view tail) {
  std::string text;
  text.reserve(head.size() + body.size() + tail.size());
  text.append(head).append(body).append(tail);
  v016::quillet::Parser parser(text);
  v016::quillet::Entry entry = parser.entry();
  auto* calendar = std::get_if<v016::quillet::ICalendar>(&entry.value);
  if (calendar == nullptr) return std::nullopt;
  return std::move(*calendar);
}

}  // namespace target_v016::calendar
