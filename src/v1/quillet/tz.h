// The zone of a date-time: floating (no zone; offset 0), a fixed UTC offset,
// or one of the 599 named zones of the built-in zone table, whose zone data
// comes from the system time zone database through the date library and is
// resolved on first use. The store keeps zones as their 16-bit code.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "v1/quillet/civil.h"

namespace date {
class time_zone;
}

namespace v1::quillet {

struct ZonedDateTime;
struct ICalendarComponent;

inline constexpr std::size_t kZoneCount = 599;
// Index of the table entry "UTC".
inline constexpr uint16_t kUtcZone = 593;
// IANA names of zones and links in ascending byte order, "Factory" and
// "posixrules" among them; a zone's index is its position (stored codes rely
// on it). Generated at build time from generic/calendar/data/zone_names.txt.
extern const std::array<std::string_view, kZoneCount> kZoneNames;

// The zone data of table entry `index`, resolved on first use (safe from any
// thread); null when the index is beyond the table or the time zone database
// lacks the name (for the life of the process).
const date::time_zone* zone_data(uint16_t index);

// The UTC offsets a local time may have in a zone: one, or for a local time
// skipped (gap) or repeated (fold) by a transition, the offset before the
// transition first and the one after it second.
struct CivilOffsets {
  int32_t first = 0;
  std::optional<int32_t> second;
  bool gap = false;
};

class Tz {
 public:
  enum class Kind : uint8_t { Floating, Fixed, Zone };

  static Tz floating() { return Tz(Kind::Floating, 0); }
  static Tz fixed(int32_t offset_seconds) { return Tz(Kind::Fixed, offset_seconds); }
  static Tz zone(uint16_t index) { return Tz(Kind::Zone, index); }

  // The table zone of exactly this name (case included) whose zone data is
  // available.
  static std::optional<Tz> from_iana_name(std::string_view name);
  // The tolerant lookup of names found in calendar data: IANA names, Windows
  // names, display names with a UTC offset in front, path-like identifiers.
  // Every zone it gives is a table zone.
  static std::optional<Tz> from_name(std::string_view name);

  // A parsed value (civil time and its own UTC offset, if any) placed in a
  // zone: an offset other than 0 gives a fixed zone, 0 the table zone "UTC";
  // without offset the given zone decides (the offset before a transition
  // for a time in a gap or a fold).
  static std::optional<ZonedDateTime> resolve(const std::pair<CivilDateTime, std::optional<int32_t>>& value,
                                              const std::optional<Tz>& tz);
  // A civil time placed in a zone; a time in a fold takes the later instant,
  // one in a gap the offset before the transition.
  static std::optional<ZonedDateTime> to_zoned(const std::optional<Tz>& tz, const CivilDateTime& local);

  Kind kind() const { return kind_; }
  bool is_floating() const { return kind_ == Kind::Floating; }
  // The offset of a fixed zone.
  int32_t fixed_offset() const { return value_; }
  // The table index of a named zone.
  uint16_t index() const { return static_cast<uint16_t>(value_); }
  // The table name of a named zone; empty for the other kinds.
  std::string_view name() const;

  // A named zone's index; floating the top bit alone; a fixed offset the top
  // bit on (whole minutes, truncated toward zero, + 1440).
  int16_t code() const;

  // The UTC offset at an instant: 0 floating, the offset of a fixed zone,
  // the zone data's for a named zone (0 without zone data).
  int32_t offset_at(Instant instant) const;
  // The offsets of a local time; none for a named zone without zone data.
  std::optional<CivilOffsets> civil_offsets(const CivilDateTime& local) const;

  friend bool operator==(const Tz&, const Tz&) = default;

 private:
  Tz(Kind kind, int32_t value) : kind_(kind), value_(value) {}
  Kind kind_;
  int32_t value_;
};

namespace icalendar::timezone {

// A copy of `text` when it serves as a zone abbreviation: not empty, not
// starting with "+" or "-", ASCII letters only.
std::optional<std::string> zone_abbreviation(std::string_view text);

// The zones the TZID texts of one calendar stand for, from its VTIMEZONE
// components (their TZID, else X-LIC-LOCATION, else X-MICROSOFT-CDO-TZID).
// Borrows the texts of the calendar it was built from.
class TzidMap {
 public:
  static TzidMap build(const std::vector<ICalendarComponent>& components);
  // The mapped zone, else Tz::from_name of the text, else floating.
  Tz zone_of(std::string_view tzid) const;
  std::size_t size() const { return zones_.size(); }

 private:
  Tz default_zone_ = Tz::floating();
  std::unordered_map<std::string_view, Tz> zones_;
};

// The zone a X-MICROSOFT-CDO-TZID number (one or two digits, no leading
// zero) stands for.
std::optional<std::string_view> cdo_zone_name(std::string_view number);

}  // namespace icalendar::timezone
}  // namespace v1::quillet
