#include "model/calendar/default_alerts.h"

#include <cstdint>

namespace model::calendar {

std::optional<generic::calendar::ICalendarDuration> parse_alert_offset(std::string_view text) {
  generic::calendar::ICalendarDuration out;
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) out.neg = text[i++] == '-';
  if (i >= text.size() || text[i] != 'P') return std::nullopt;
  ++i;
  bool time_part = false;
  std::optional<uint64_t> number;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      const uint64_t next = number.value_or(0) * 10 + static_cast<uint64_t>(c - '0');
      if (next > UINT32_MAX) return std::nullopt;
      number = next;
      continue;
    }
    if (c == 'T') {
      if (number || time_part) return std::nullopt;
      time_part = true;
      continue;
    }
    if (!number) return std::nullopt;
    const auto value = static_cast<uint32_t>(*number);
    number.reset();
    if (!time_part && c == 'W') out.weeks = value;
    else if (!time_part && c == 'D') out.days = value;
    else if (time_part && c == 'H') out.hours = value;
    else if (time_part && c == 'M') out.minutes = value;
    else if (time_part && c == 'S') out.seconds = value;
    else return std::nullopt;
  }
  if (number) return std::nullopt;
  return out;
}

std::optional<ConvertedAlert> next_default_alert(DefaultAlertCursor& cursor, std::vector<model::ReportItem>& reports) {
  while (cursor.next < cursor.offsets.size()) {
    const std::size_t index = cursor.next++;
    const std::string& text = cursor.offsets[index];
    if (auto offset = parse_alert_offset(text)) return ConvertedAlert{index, *offset};
    model::ReportItem item;
    item.message = "default alert offset " + text + " does not parse";
    item.object = cursor.object;
    item.category = model::ReportCategory::Dropped;
    item.severity = model::Severity::Warning;
    reports.push_back(std::move(item));
  }
  return std::nullopt;
}

}  // namespace model::calendar
