// The zone of a date-time: floating (no zone; offset 0), a fixed UTC offset,
// or a named zone of the built-in zone table (its number, 0 to 596, is what
// stored data holds). Zone rules come from the system time zone database
// through the date library.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace v016::quillet {

class Tz {
 public:
  enum class Kind : uint8_t { Floating, Fixed, Named };

  static Tz floating() { return Tz(Kind::Floating, 0); }
  static Tz fixed(int32_t offset_seconds) { return Tz(Kind::Fixed, offset_seconds); }
  // REQUIRES: zone < kZoneCount.
  static Tz named(uint16_t zone) { return Tz(Kind::Named, zone); }

  // A name of the built-in zone table, byte for byte (case matters).
  static std::optional<Tz> from_zone_name(std::string_view name);
  // Also Windows and legacy names, display names with a UTC offset in
  // front, vendor-prefixed identifiers and "SystemV/" names.
  static std::optional<Tz> from_name(std::string_view name);

  Kind kind() const { return kind_; }
  // The zone number of a named zone.
  uint16_t zone() const { return static_cast<uint16_t>(value_); }
  // The table name of a named zone; empty for the other kinds.
  std::string_view name() const;

  // The UTC offset in seconds at a UTC instant; none when the date library
  // does not know the zone.
  std::optional<int32_t> offset_at(int64_t utc_seconds) const;
  // The UTC instants a wall-clock time stands for: one, two (the clock is
  // set back) or none (set forward).
  std::vector<int64_t> resolve_local(int64_t local_seconds) const;

  friend bool operator==(const Tz&, const Tz&) = default;

 private:
  Tz(Kind kind, int32_t value) : kind_(kind), value_(value) {}
  Kind kind_;
  int32_t value_;
};

}  // namespace v016::quillet
