// What recurrence expansion needs beside the rule iterator: the errors of
// the rule checks, the instances of RDATE values, and the timing (start,
// end, span) of one instance.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "v1/quillet/datetime.h"
#include "v1/quillet/icalendar.h"

namespace v1::quillet {

struct RecurrenceError {
  // A rule part whose value is never allowed (INTERVAL below 1).
  struct InvalidValue {
    std::string property;
    std::string value;
    friend bool operator==(const InvalidValue&, const InvalidValue&) = default;
  };
  // A number outside the range of its rule part.
  struct OutOfRange {
    std::string property;
    std::string value;
    std::string min;
    std::string max;
    friend bool operator==(const OutOfRange&, const OutOfRange&) = default;
  };
  // A rule part the frequency forbids (BYMONTHDAY with WEEKLY).
  struct NotAllowed {
    std::string property;
    ICalendarFrequency freq = ICalendarFrequency::Yearly;
    friend bool operator==(const NotAllowed&, const NotAllowed&) = default;
  };
  std::variant<InvalidValue, OutOfRange, NotAllowed> value;
  friend bool operator==(const RecurrenceError&, const RecurrenceError&) = default;

  // `max` is a text of two characters ("12", "53").
  static RecurrenceError out_of_range(std::string_view property, int8_t value, std::string_view min,
                                      std::string_view max);
  // BYSETPOS from "-366" to "366".
  static RecurrenceError bysetpos_out_of_range(int32_t value);
};

namespace icalendar::dates {

// One instance: its span (with the marker carried beside it), start, end
// and the number its component's instances share.
struct Instance {
  TimeSpan span;
  uint8_t marker = 0;
  ZonedDateTime start;
  ZonedDateTime end;
  uint32_t number = 0;
  friend bool operator==(const Instance&, const Instance&) = default;
};

using ParsedDateTime = std::pair<CivilDateTime, std::optional<int32_t>>;

struct RdateDateTime {
  std::optional<std::string_view> tzid;
  ParsedDateTime value;
};
struct RdatePeriod {
  std::optional<std::string_view> tzid;
  ParsedDateTime start;
  // The parsed end, or the civil and exact parts of the duration.
  std::variant<ParsedDateTime, NominalSpan> end;
};

// A span with its marker, as the expansion reports it with instances.
struct MarkedSpan {
  TimeSpan span;
  uint8_t marker = 0;
};

// The instances of an event's RDATE values: the date-time items (each
// lasting `span_to_add`, reported with `span_record`; none are reported
// without one), then the period items. Items that cannot be placed in a
// zone or whose end cannot be computed are passed over.
class RdateInstances {
 public:
  RdateInstances(std::vector<RdateDateTime> date_times, std::vector<RdatePeriod> periods,
                 const timezone::TzidMap& tzids, std::optional<Tz> default_zone, TimeSpan span_to_add,
                 std::optional<MarkedSpan> span_record, uint32_t number);

  std::optional<Instance> next();

 private:
  std::optional<Tz> zone_for(const std::optional<std::string_view>& tzid) const;

  std::vector<RdateDateTime> date_times_;
  std::vector<RdatePeriod> periods_;
  std::size_t next_date_time_ = 0;
  std::size_t next_period_ = 0;
  const timezone::TzidMap* tzids_;
  std::optional<Tz> default_zone_;
  TimeSpan span_to_add_;
  std::optional<MarkedSpan> span_record_;
  uint32_t number_;
};

// What the expansion knows of an event's timing; the meaning of `flag`,
// `marker` and `end_mode` is the expansion's.
struct EventTiming {
  TimeSpan span;
  std::optional<ZonedDateTime> start;
  ZonedDateTime end;
  uint32_t number = 0;
  bool flag = false;
  uint8_t marker = 0;
  // 0: end = start + the given span; 1: end = start + the event's span;
  // 2: the event's end.
  uint8_t end_mode = 0;
};

// The timing of the instance starting at `start` with span `span`: computed
// when the record's flag is set and its marker is the span's, else the
// record's own; none without a start in the record.
std::optional<Instance> instance_timing(const EventTiming& timing, const ZonedDateTime& start,
                                        const MarkedSpan& span);

}  // namespace icalendar::dates
}  // namespace v1::quillet
