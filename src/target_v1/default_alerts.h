// The default alert offsets of calendars: the version 1 target converts them
// with the model's function, which both target adapters share.
#pragma once

#include "model/calendar/default_alerts.h"

namespace target_v1::calendar {

using model::calendar::ConvertedAlert;
using model::calendar::DefaultAlertCursor;
using model::calendar::next_default_alert;
using model::calendar::parse_alert_offset;

}  // namespace target_v1::calendar
