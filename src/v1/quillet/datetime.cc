// Date-time validation, zone placement, instants and span arithmetic.
#include "v1/quillet/datetime.h"

namespace v1::quillet {
namespace {

constexpr int64_t kNanosPerSecond = 1000000000;

bool instant_in_range(int64_t seconds) { return seconds >= kMinInstantSeconds && seconds <= kMaxInstantSeconds; }

// The offset of a local time in a zone, the one before a transition for a
// time in a gap or a fold (`later_in_fold` takes the one after for a fold).
std::optional<int32_t> offset_of_local(const Tz& tz, const CivilDateTime& local, bool later_in_fold) {
  if (tz.kind() == Tz::Kind::Zone && tz.index() >= kZoneCount) return std::nullopt;
  const auto offsets = tz.civil_offsets(local);
  if (!offsets) return std::nullopt;
  if (later_in_fold && offsets->second && !offsets->gap) return *offsets->second;
  return offsets->first;
}

}  // namespace

Instant datetime_to_timestamp(const ZonedDateTime& value) {
  int64_t seconds = value.date_time.local_seconds() - value.offset;
  int64_t nanos = value.date_time.nanosecond;
  if (seconds < 0 && nanos > 0) {
    seconds += 1;
    nanos -= kNanosPerSecond;
  }
  if (instant_in_range(seconds)) return Instant{seconds, static_cast<int32_t>(nanos)};
  if (value.date_time.year < 0) return Instant{kMinInstantSeconds, 0};
  return Instant{kMaxInstantSeconds, 999999999};
}

bool operator==(const ZonedDateTime& a, const ZonedDateTime& b) {
  return datetime_to_timestamp(a) == datetime_to_timestamp(b);
}

std::strong_ordering operator<=>(const ZonedDateTime& a, const ZonedDateTime& b) {
  return datetime_to_timestamp(a) <=> datetime_to_timestamp(b);
}

std::optional<ZonedDateTime> ZonedDateTime::add_exact(int64_t seconds, int32_t nanoseconds) const {
  const Instant start = datetime_to_timestamp(*this);
  int64_t s = 0;
  if (__builtin_add_overflow(start.seconds, seconds, &s)) return std::nullopt;
  int64_t ns = int64_t{start.nanoseconds} + nanoseconds;
  if (ns > 999999999) {
    if (__builtin_add_overflow(s, 1, &s)) return std::nullopt;
    ns -= kNanosPerSecond;
  } else if (ns < -999999999) {
    if (__builtin_sub_overflow(s, 1, &s)) return std::nullopt;
    ns += kNanosPerSecond;
  }
  if (s < 0 && ns > 0) {
    s += 1;
    ns -= kNanosPerSecond;
  } else if (s > 0 && ns < 0) {
    s -= 1;
    ns += kNanosPerSecond;
  }
  if (!instant_in_range(s) || (s == kMinInstantSeconds && ns < 0)) return std::nullopt;
  const Instant instant{s, static_cast<int32_t>(ns)};
  const int32_t new_offset = tz.offset_at(instant);
  const auto local = civil_at(instant, new_offset);
  if (!local) return std::nullopt;
  return ZonedDateTime{tz, *local, new_offset};
}

std::optional<ZonedDateTime> ZonedDateTime::add_span(const NominalSpan& span) const {
  ZonedDateTime moved = *this;
  if (!span.civil.is_zero()) {
    const int64_t local = date_time.local_seconds();
    int64_t ns = int64_t{date_time.nanosecond} + span.civil.nanoseconds;
    int64_t carry = ns >= 0 ? ns / kNanosPerSecond : -((-ns + kNanosPerSecond - 1) / kNanosPerSecond);
    ns -= carry * kNanosPerSecond;
    int64_t s = 0;
    if (__builtin_add_overflow(local, span.civil.seconds, &s) || __builtin_add_overflow(s, carry, &s)) {
      return std::nullopt;
    }
    const auto civil = CivilDateTime::from_local_seconds(s, static_cast<uint32_t>(ns));
    if (!civil) return std::nullopt;
    const auto offset = offset_of_local(tz, *civil, false);
    if (!offset) return std::nullopt;
    moved = ZonedDateTime{tz, *civil, *offset};
  }
  if (span.exact.is_zero()) return moved;
  return moved.add_exact(span.exact.seconds, span.exact.nanoseconds);
}

std::optional<ZonedDateTime> ZonedDateTime::add(const TimeSpan& span) const {
  if (const auto* exact = std::get_if<ExactSpan>(&span)) return add_exact(exact->seconds, exact->nanoseconds);
  return add_span(std::get<NominalSpan>(span));
}

TimeSpan ZonedDateTime::span_until(const ZonedDateTime& end) const {
  if (tz.code() == end.tz.code()) {
    const auto local_or_zero = [](const CivilDateTime& c) {
      const int64_t s = c.local_seconds();
      return instant_in_range(s) ? s : 0;
    };
    return NominalSpan{ExactSpan{local_or_zero(end.date_time) - local_or_zero(date_time), 0}, ExactSpan{}};
  }
  return ExactSpan{datetime_to_timestamp(end).seconds - datetime_to_timestamp(*this).seconds, 0};
}

std::optional<ZonedDateTime> Tz::resolve(const std::pair<CivilDateTime, std::optional<int32_t>>& value,
                                         const std::optional<Tz>& tz) {
  const auto& [local, own_offset] = value;
  if (own_offset && *own_offset != 0) return ZonedDateTime{Tz::fixed(*own_offset), local, *own_offset};
  if (own_offset) {
    const Tz utc = Tz::zone(kUtcZone);
    const auto offset = offset_of_local(utc, local, false);
    if (!offset) return std::nullopt;
    return ZonedDateTime{utc, local, *offset};
  }
  if (!tz) return std::nullopt;
  const auto offset = offset_of_local(*tz, local, false);
  if (!offset) return std::nullopt;
  return ZonedDateTime{*tz, local, *offset};
}

std::optional<ZonedDateTime> Tz::to_zoned(const std::optional<Tz>& tz, const CivilDateTime& local) {
  if (!tz) return std::nullopt;
  const auto offset = offset_of_local(*tz, local, true);
  if (!offset) return std::nullopt;
  return ZonedDateTime{*tz, local, *offset};
}

std::optional<std::pair<CivilDateTime, std::optional<int32_t>>> to_date_time(const PartialDateTime& value) {
  if (!value.year || *value.year >= 32768 || !value.month || *value.month >= 128 || !value.day ||
      *value.day >= 128) {
    return std::nullopt;
  }
  const int64_t hour = value.hour.value_or(0);
  const int64_t minute = value.minute.value_or(0);
  const int64_t second = value.second.value_or(0);
  if (hour >= 128 || minute >= 128 || second >= 128) return std::nullopt;
  const auto civil = CivilDateTime::make(*value.year, *value.month, *value.day, hour, minute, second);
  if (!civil) return std::nullopt;
  std::optional<int32_t> offset;
  if (value.tz_hour) {
    const int32_t seconds = *value.tz_hour * 3600 + (value.tz_minute ? *value.tz_minute * 60 : 0);
    if (seconds > 86399) return std::nullopt;
    offset = value.tz_minus ? -seconds : seconds;
  }
  return std::pair{*civil, offset};
}

std::optional<int64_t> to_timestamp(const PartialDateTime& value) {
  if (!value.year || !value.month || !value.day || !value.hour || !value.minute) return std::nullopt;
  const int64_t local = days_from_civil(*value.year, *value.month, *value.day) * 86400 + int64_t{*value.hour} * 3600 +
                        int64_t{*value.minute} * 60 + value.second.value_or(0);
  const int64_t offset = int64_t{value.tz_hour.value_or(0)} * 3600 + int64_t{value.tz_minute.value_or(0)} * 60;
  return local - (value.tz_minus ? -offset : offset);
}

std::optional<ZonedDateTime> to_zoned(const PartialDateTime& value, const std::optional<Tz>& tz) {
  const auto parsed = to_date_time(value);
  if (!parsed) return std::nullopt;
  return Tz::resolve(*parsed, tz);
}

}  // namespace v1::quillet
