// Complete date-times for computation: a parsed (partial) date-time checked
// into a civil date-time with its optional UTC offset, date-times placed in
// a zone, their instants (saturating at the ends of the supported range),
// exact and nominal spans, and the span between two zoned date-times.
// Nothing here reports an error: what cannot be computed is none.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <variant>

#include "generic/calendar/partial_date_time.h"
#include "v1/quillet/civil.h"
#include "v1/quillet/tz.h"

namespace v1::quillet {

using generic::calendar::PartialDateTime;

// Elapsed time: added to the instant.
struct ExactSpan {
  int64_t seconds = 0;
  int32_t nanoseconds = 0;
  bool is_zero() const { return seconds == 0 && nanoseconds == 0; }
  friend bool operator==(const ExactSpan&, const ExactSpan&) = default;
};
// A civil part added to the local time (a day stays a calendar day across a
// change of offset), then an exact part added to the instant.
struct NominalSpan {
  ExactSpan civil;
  ExactSpan exact;
  friend bool operator==(const NominalSpan&, const NominalSpan&) = default;
};
using TimeSpan = std::variant<ExactSpan, NominalSpan>;

// A wall-clock time in a zone with the offset chosen for it when it was
// made; the offset alone decides the instant (also for a local time in a
// gap). Equality, order and hash go by instant, so the same moment given in
// two zones is one key.
struct ZonedDateTime {
  Tz tz = Tz::floating();
  CivilDateTime date_time;
  int32_t offset = 0;

  // The value moved by elapsed time; none on overflow or outside the
  // supported instants. The offset is the zone's at the new instant.
  std::optional<ZonedDateTime> add_exact(int64_t seconds, int32_t nanoseconds) const;
  // The value moved by a nominal span: the civil part on the local time
  // (offset chosen again, the one before a transition), then the exact part.
  std::optional<ZonedDateTime> add_span(const NominalSpan& span) const;
  // Either kind of span.
  std::optional<ZonedDateTime> add(const TimeSpan& span) const;
  // Nominal (local time difference) between two values of one zone code,
  // exact (instant difference) otherwise.
  TimeSpan span_until(const ZonedDateTime& end) const;

  friend bool operator==(const ZonedDateTime& a, const ZonedDateTime& b);
  friend std::strong_ordering operator<=>(const ZonedDateTime& a, const ZonedDateTime& b);
};

// The instant of a zoned date-time (the zone itself is not consulted);
// saturates at the ends of the supported range, never fails.
Instant datetime_to_timestamp(const ZonedDateTime& value);

// A partial date-time as a valid civil date-time (absent time parts are 0)
// with its UTC offset when the hour of the offset is present; none when a
// part is missing or out of range, or the offset is a day or more.
std::optional<std::pair<CivilDateTime, std::optional<int32_t>>> to_date_time(const PartialDateTime& value);
// Unix seconds of a partial date-time with year, month, day, hour and minute;
// no range checks; a value without offset is read as UTC.
std::optional<int64_t> to_timestamp(const PartialDateTime& value);
// to_date_time, then Tz::resolve in `tz`.
std::optional<ZonedDateTime> to_zoned(const PartialDateTime& value, const std::optional<Tz>& tz);

}  // namespace v1::quillet

template <>
struct std::hash<v1::quillet::ZonedDateTime> {
  std::size_t operator()(const v1::quillet::ZonedDateTime& value) const noexcept {
    const auto instant = v1::quillet::datetime_to_timestamp(value);
    return std::hash<int64_t>{}(instant.seconds) * 31 + std::hash<int32_t>{}(instant.nanoseconds);
  }
};
