// The default alert offsets of calendars: the version 1 target converts them
// with the same function as the version 0.16 target.
#pragma once

#include "target_v016/calendar/default_alerts.h"

namespace target_v1::calendar {

using target_v016::calendar::ConvertedAlert;
using target_v016::calendar::DefaultAlertCursor;
using target_v016::calendar::next_default_alert;
using target_v016::calendar::parse_alert_offset;

}  // namespace target_v1::calendar
