// Recurrence expansion of one calendar object: every event, to-do, journal
// and free/busy component becomes its concrete instances (start, end,
// component index), with RRULE occurrences, RDATE and EXDATE, overrides by
// RECURRENCE-ID (RANGE included) and the overrides no occurrence took.
// Problems of a component are error records beside the instances; they
// never stop the expansion.
//
// Bounds: the caller's instance limit caps the rule occurrences of the whole
// object (every generated occurrence counts, also one an EXDATE removes);
// each rule stops after 10,000,000 candidates or 100,000 periods without an
// occurrence; a work budget of 1,000,000 is shared by all rules of a call.
//
//   auto result = expand(calendar.components, 1000);
//   for (const Instance& i : result.instances) ...
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "v1/quillet/datetime.h"
#include "v1/quillet/icalendar.h"
#include "v1/quillet/rrule_iter.h"

namespace v1::groupware::calendar {

struct ExpandError {
  enum class Kind : uint8_t {
    MissingStart,
    StartNotResolvable,
    EndNotResolvable,
    LengthOutOfRange,
    UnsupportedScale,
    OutOfRange,
    OrdinalOutOfRange,
    IntervalOutOfRange,
    CutOff,
  };
  Kind kind = Kind::MissingStart;
  uint32_t component = 0;
  // OutOfRange: the rule part, the value as decimal text and the bounds;
  // OrdinalOutOfRange: "BYDAY", the entry's text and the limit in `max`.
  std::string part;
  std::string value;
  std::string min;
  std::string max;
  std::optional<quillet::CalendarScale> scale;
  std::optional<quillet::ICalendarFrequency> freq;
  friend bool operator==(const ExpandError&, const ExpandError&) = default;

  static ExpandError out_of_range(std::string_view part, int64_t value, std::string_view min, std::string_view max);
};

struct Instance {
  quillet::ZonedDateTime start;
  quillet::ZonedDateTime end;
  uint32_t component = 0;
  friend bool operator==(const Instance&, const Instance&) = default;
};

struct Expansion {
  std::vector<Instance> instances;
  std::vector<ExpandError> errors;
};

// The checked and normalised rule of a series with its iterator, or the
// first failing check (its `component` left 0 for the caller to set).
// `start` is the series' first start in `start_zone`; `date_only` says the
// start has no time of day; `shared_budget` is the work the call has left.
std::expected<quillet::datecalc::RecurrenceIter, ExpandError> prepare_rule(
    const quillet::ICalendarRecurrenceRule& rule, const quillet::ZonedDateTime& start, const quillet::Tz& start_zone,
    bool date_only, uint64_t shared_budget);

// The text of a BYDAY item in an error record: the ordinal and the weekday
// ("6MO", "-1SU").
std::string byday_text(int16_t ordinal, quillet::ICalendarWeekday weekday);

// The instances of the components, unsorted.
Expansion expand(const std::vector<quillet::ICalendarComponent>& components, uint64_t instance_limit);

}  // namespace v1::groupware::calendar
