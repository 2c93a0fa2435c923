// Rule check errors, RDATE instances and instance timing.
#include "v1/quillet/recurrence_instances.h"

namespace v1::quillet {

RecurrenceError RecurrenceError::out_of_range(std::string_view property, int8_t value, std::string_view min,
                                              std::string_view max) {
  return RecurrenceError{OutOfRange{std::string(property), std::to_string(value), std::string(min),
                                    std::string(max.substr(0, 2))}};
}

RecurrenceError RecurrenceError::bysetpos_out_of_range(int32_t value) {
  return RecurrenceError{OutOfRange{"BYSETPOS", std::to_string(value), "-366", "366"}};
}

namespace icalendar::dates {
namespace {

// The instant difference of two values in whole seconds.
ExactSpan exact_between(const ZonedDateTime& start, const ZonedDateTime& end) {
  return ExactSpan{datetime_to_timestamp(end).seconds - datetime_to_timestamp(start).seconds, 0};
}

}  // namespace

RdateInstances::RdateInstances(std::vector<RdateDateTime> date_times, std::vector<RdatePeriod> periods,
                               const timezone::TzidMap& tzids, std::optional<Tz> default_zone, TimeSpan span_to_add,
                               std::optional<MarkedSpan> span_record, uint32_t number)
    : date_times_(std::move(date_times)),
      periods_(std::move(periods)),
      tzids_(&tzids),
      default_zone_(default_zone),
      span_to_add_(span_to_add),
      span_record_(std::move(span_record)),
      number_(number) {}

std::optional<Tz> RdateInstances::zone_for(const std::optional<std::string_view>& tzid) const {
  if (!tzid) return default_zone_;
  return tzids_->zone_of(*tzid);
}

std::optional<Instance> RdateInstances::next() {
  while (next_date_time_ < date_times_.size()) {
    const RdateDateTime& item = date_times_[next_date_time_++];
    const auto start = Tz::resolve(item.value, zone_for(item.tzid));
    if (!start) continue;
    const auto end = start->add(span_to_add_);
    if (!end || !span_record_) continue;
    return Instance{span_record_->span, span_record_->marker, *start, *end, number_};
  }
  while (next_period_ < periods_.size()) {
    const RdatePeriod& item = periods_[next_period_++];
    const auto zone = zone_for(item.tzid);
    const auto start = Tz::resolve(item.start, zone);
    if (!start) continue;
    if (const auto* duration = std::get_if<NominalSpan>(&item.end)) {
      const auto end = start->add_span(*duration);
      if (!end) continue;
      return Instance{*duration, 0, *start, *end, number_};
    }
    const auto end = Tz::resolve(std::get<ParsedDateTime>(item.end), zone);
    if (!end) continue;
    return Instance{exact_between(*start, *end), 0, *start, *end, number_};
  }
  return std::nullopt;
}

std::optional<Instance> instance_timing(const EventTiming& timing, const ZonedDateTime& start,
                                        const MarkedSpan& span) {
  if (!timing.start) return std::nullopt;
  if (timing.flag && timing.marker == span.marker) {
    switch (timing.end_mode) {
      case 0: {
        const auto end = start.add(span.span);
        return Instance{span.span, span.marker, start, end.value_or(timing.end), timing.number};
      }
      case 1: {
        const auto end = start.add(timing.span);
        return Instance{timing.span, span.marker, start, end.value_or(timing.end), timing.number};
      }
      default:
        return Instance{exact_between(start, timing.end), span.marker, start, timing.end, timing.number};
    }
  }
  return Instance{timing.span, timing.marker, *timing.start, timing.end, timing.number};
}

}  // namespace icalendar::dates
}  // namespace v1::quillet
