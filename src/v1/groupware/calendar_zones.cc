// Wall seconds, timestamps and zone conversions of the event writer.
#include "v1/groupware/calendar_zones.h"

#include "v1/quillet/datetime.h"

namespace v1::groupware::calendar {
namespace {

using quillet::CivilDateTime;
using quillet::Tz;

constexpr int64_t kFirstWallDay = -4371587;  // -9999-01-01
constexpr int64_t kLastWallDay = 2932896;    // 9999-12-31

bool zones_in_instant_range(int64_t seconds) {
  return seconds >= quillet::kMinInstantSeconds && seconds <= quillet::kMaxInstantSeconds;
}

// The timestamp of a local time in `zone`: the earlier offset of a repeated
// time (or the later one when asked), the offset before a gap. None for a
// named zone beyond the table or without zone data.
std::optional<int64_t> zones_local_to_timestamp(const Tz& zone, const CivilDateTime& local, bool later) {
  if (zone.kind() == Tz::Kind::Zone &&
      (zone.index() >= quillet::kZoneCount || quillet::zone_data(zone.index()) == nullptr))
    return std::nullopt;
  const auto zoned = later ? Tz::to_zoned(zone, local) : Tz::resolve({local, std::nullopt}, zone);
  if (!zoned) return std::nullopt;
  return local.local_seconds() - zoned->offset;
}

bool zones_is_property(const quillet::ICalendarEntry& entry, std::string_view name) {
  return !entry.name.is_other() && entry.name.as_str() == name;
}

}  // namespace

std::optional<Tz> TimeShift::zone() const {
  switch (tag) {
    case kFloating: return Tz::floating();
    case kFixed: return Tz::fixed(fixed_offset);
    case kNamed: return Tz::zone(zone_index);
    default: return std::nullopt;
  }
}

std::optional<CivilDateTime> wall_seconds_to_datetime(int64_t wall) {
  int64_t day = wall / 86400;
  if (wall % 86400 < 0) --day;
  if (day < kFirstWallDay || day > kLastWallDay) return std::nullopt;
  return CivilDateTime::from_local_seconds(wall);
}

std::optional<WallTime> timestamp_to_wall(int64_t timestamp, const Tz& zone) {
  if (!zones_in_instant_range(timestamp)) return std::nullopt;
  if (zone.kind() == Tz::Kind::Zone &&
      (zone.index() >= quillet::kZoneCount || quillet::zone_data(zone.index()) == nullptr))
    return std::nullopt;
  const int64_t wall = timestamp + zone.offset_at(quillet::Instant{timestamp, 0});
  if (!zones_in_instant_range(wall)) return std::nullopt;
  return WallTime{timestamp, wall};
}

std::optional<WallTime> convert_wall_seconds(const TimeShift& shift, const std::optional<Tz>& source,
                                             bool later_offset, int64_t wall, const Tz& target) {
  if (!source) return std::nullopt;
  const auto base = shift.zone();
  const bool same_as_base = base && base->code() == source->code();
  if (same_as_base) {
    const int64_t local_wall = wall - shift.wall_shift;
    const auto local = wall_seconds_to_datetime(local_wall);
    if (!local) return std::nullopt;
    const auto timestamp = zones_local_to_timestamp(*source, *local, false);
    if (!timestamp) return std::nullopt;
    if (target.code() == source->code()) return WallTime{*timestamp, local_wall};
    return timestamp_to_wall(*timestamp, target);
  }
  const auto local = wall_seconds_to_datetime(wall);
  if (!local) return std::nullopt;
  const auto timestamp = zones_local_to_timestamp(*source, *local, later_offset);
  if (!timestamp) return std::nullopt;
  return timestamp_to_wall(*timestamp - shift.instant_shift, target);
}

ZoneConverter::Result ZoneConverter::convert(int64_t wall) const {
  if (!enabled) return Result{0, wall};
  if (shift.tag == TimeShift::kNone) return Result{1, wall};
  const auto converted = convert_wall_seconds(shift, source, later_offset, wall, target);
  if (!converted) return Result{0, 0};
  return Result{1, converted->wall};
}

void DateFlags::note(const quillet::ICalendarEntry& entry) {
  if (entry.values.empty()) return;
  const auto& value = entry.values.front().value;
  if (zones_is_property(entry, "DURATION")) {
    if (std::holds_alternative<quillet::ICalendarDuration>(value)) duration = true;
    return;
  }
  bool* flag = nullptr;
  if (zones_is_property(entry, "DTSTART")) flag = &dtstart;
  else if (zones_is_property(entry, "RECURRENCE-ID")) flag = &recurrence_id;
  else if (zones_is_property(entry, "DTEND")) flag = &dtend;
  else if (zones_is_property(entry, "DUE")) flag = &due;
  else if (zones_is_property(entry, "COMPLETED")) flag = &completed;
  else if (zones_is_property(entry, "CREATED")) flag = &created;
  if (flag == nullptr) return;
  const auto* date_time = std::get_if<quillet::PartialDateTime>(&value);
  if (date_time != nullptr && quillet::to_date_time(*date_time)) *flag = true;
}

}  // namespace v1::groupware::calendar
