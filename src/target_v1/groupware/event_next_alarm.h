// The next alarm of a calendar event for each account that holds its
// alarms: one AlarmEntry (alarm_tasks.h) per holder with an alarm due after
// the call time.
//
//   gate     alarms switched off, or event flag 0x8: nothing
//   holders  the owner first, then the other accounts whose per-account
//            entry takes the default alerts (value 0, code bit 0) or has
//            own alerts (code bit 4), sorted by account id
//   reach    a holder counts only when one of the event's calendars lets
//            it receive alarms (its preference flag bit 0, else owner or
//            member of the owner)
//   alarms   the owner: the event's own alarms (source 0); a holder taking
//            default alerts: the calendars' default alerts whose with-time
//            bit matches the event (source 2), each id once
//   scan     every instance of every time range, earliest due after `now`
//            wins; instances more than a day past the best due are skipped
//
// Default alert flags (the 16-bit value of a stored alert): bit 0 with a
// time of day, bit 1 e-mail, bit 2 relative to the end.
//
// Calendars and memberships are read through `alerts::AlertsContext`, which
// the caller keeps for a whole writer call.
#pragma once

#include <cstdint>
#include <expected>
#include <vector>

#include "target_v1/groupware/alarm_tasks.h"
#include "target_v1/groupware/event_record.h"
#include "target_v1/groupware/event_time_ranges.h"
#include "v1/groupware/calendar_alerts.h"
#include "v1/quillet/icalendar.h"
#include "v1/store/store.h"
#include "v1/trc/error.h"

namespace v1::common {
struct Server;
}

namespace target_v1::groupware {

namespace alerts = v1::groupware::calendar::alerts;

struct NextAlarmInput {
  bool alarms_enabled = true;
  uint32_t owner = 0;
  // The calendar of every name of the event, in order.
  std::vector<uint32_t> calendars;
  int64_t now = 0;
  const std::vector<v1::quillet::ICalendarComponent>* components = nullptr;
  const EventTimes* times = nullptr;
  const std::vector<EventUserProperties>* users = nullptr;
  uint16_t flags = 0;
};

// The entries in holder order, or the error of a calendar read or a
// principal lookup.
std::expected<std::vector<AlarmEntry>, v1::trc::Error> next_alarms(alerts::AlertsContext& context,
                                                                   const alerts::AlertsSource& source,
                                                                   const NextAlarmInput& input);

// Calendars read from the store (collection 8, field 50, of the owner) and
// memberships from the server's principal cache.
alerts::AlertsSource store_alerts_source(const v1::store::Store& store, const v1::common::Server& server);

// Whether the event has a time of day: false when its first event or to-do
// without RECURRENCE-ID says SHOW-WITHOUT-TIME:TRUE or starts on a date.
bool event_has_time_of_day(const std::vector<v1::quillet::ICalendarComponent>& components);

}  // namespace target_v1::groupware
