// Default alert offsets of calendars as the target writers convert them: a
// strict duration text, read into the parsed duration both versions share.
//
//   offset := ["+" | "-"] "P" [n "W"] ... date groups ["T" time groups]
//   date groups: n "W", n "D"; time groups (after one "T"): n "H", n "M", n "S"
//   n      := decimal digits, at most 4294967295
//
// "P" and "PT" alone are a zero offset; the text ends right after a
// designator (or after the "P" or "T"). An alert whose offset does not parse
// is left out with a warning.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "generic/calendar/duration.h"
#include "model/report_item.h"

namespace model::calendar {

std::optional<generic::calendar::ICalendarDuration> parse_alert_offset(std::string_view text);

// The default alerts of one calendar, walked by next_default_alert.
struct DefaultAlertCursor {
  std::span<const std::string> offsets;  // the offset text of each alert
  model::ReportObject object;            // the calendar, named in warnings
  std::size_t next = 0;                  // the first alert not yet tried
};

struct ConvertedAlert {
  std::size_t index = 0;  // among the cursor's offsets
  generic::calendar::ICalendarDuration offset;
};

// The next alert whose offset parses; each one passed over adds the warning
// "default alert offset {text} does not parse".
std::optional<ConvertedAlert> next_default_alert(DefaultAlertCursor& cursor, std::vector<model::ReportItem>& reports);

}  // namespace model::calendar
