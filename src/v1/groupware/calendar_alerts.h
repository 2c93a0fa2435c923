// Who receives the alarms of a calendar event, and the per-account
// preferences (default alerts, default time zone) of the calendars that
// hold it. One AlertsContext per event write caches every calendar read
// and every membership answer for the life of that write.
//
// The stored calendars and the principals are read through the two
// functions of `AlertsSource`, so this code does not depend on how they are
// stored:
//   read_calendar(owner, calendar): the calendar's stored preference
//     entries, none when the calendar is not stored, or the read or
//     validation error;
//   member_of(account): the ids of the groups the account's principal is a
//     member of, or the lookup error.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "v1/quillet/icalendar.h"
#include "v1/quillet/tz.h"
#include "v1/trc/error.h"

namespace v1::groupware::calendar::alerts {

// One default alert of a preference entry: its id and four fields carried
// unchanged.
struct DefaultAlert {
  std::string id;
  uint8_t field1 = 0;
  std::array<uint8_t, 16> field2{};
  uint32_t field3 = 0;
  uint16_t field4 = 0;
  friend bool operator==(const DefaultAlert&, const DefaultAlert&) = default;
};

struct PreferenceView {
  std::vector<DefaultAlert> default_alerts;
  quillet::Tz time_zone = quillet::Tz::floating();
  uint32_t account_id = 0;
  bool receives_alarms = false;
  friend bool operator==(const PreferenceView&, const PreferenceView&) = default;
};

// A stored time zone: none, a 16-bit zone code, or a calendar object with
// VTIMEZONE components.
using StoredTimeZone = std::variant<std::monostate, uint16_t, quillet::ICalendar>;

// The fields of one stored preference entry this code reads.
struct StoredPreference {
  uint32_t account_id = 0;
  uint16_t flags = 0;
  StoredTimeZone time_zone;
  std::vector<DefaultAlert> default_alerts;
};

struct AlertsSource {
  std::function<std::expected<std::optional<std::vector<StoredPreference>>, trc::Error>(uint32_t owner,
                                                                                         uint32_t calendar)>
      read_calendar;
  std::function<std::expected<std::vector<uint32_t>, trc::Error>(uint32_t account)> member_of;
};

class AlertsContext {
 public:
  std::map<std::pair<uint32_t, uint32_t>, std::vector<PreferenceView>> preferences;
  std::map<std::pair<uint32_t, uint32_t>, bool> membership;
};

// A stored zone code: 0 to 598 a named zone, 0x8000 floating, 0x8000 + m
// (m 1 to 2880) the fixed offset m * 60 - 86400 seconds; none otherwise.
std::optional<quillet::Tz> zone_from_code(uint16_t code);

// The zone of the first VTIMEZONE with a TZID that yields one: its TZID
// name, else its X-LIC-LOCATION ("SystemV/" dropped), else its
// X-MICROSOFT-CDO-TZID number; none when no component yields a zone.
std::optional<quillet::Tz> custom_zone(const quillet::ICalendar& calendar);

// The views of a calendar of `owner`, read once per context (an unstored
// calendar has none); errors are not cached.
std::expected<std::reference_wrapper<const std::vector<PreferenceView>>, trc::Error> calendar_preferences(
    AlertsContext& context, const AlertsSource& source, uint32_t owner, uint32_t calendar);

// Whether `account` is the owner or a member of the owner (a group).
std::expected<bool, trc::Error> is_owner_or_member(AlertsContext& context, const AlertsSource& source, uint32_t owner,
                                                   uint32_t account);

// Whether `account` receives the alarms of an event held by `calendars` of
// `owner`: a calendar's view for the account decides for that calendar,
// else the owner-or-member answer; true when any calendar says so.
std::expected<bool, trc::Error> receives_alarms(AlertsContext& context, const AlertsSource& source,
                                                const std::vector<uint32_t>& calendars, uint32_t owner,
                                                uint32_t account);

}  // namespace v1::groupware::calendar::alerts
