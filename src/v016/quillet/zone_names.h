// The built-in zone table, generated at build time from the names both
// versions share (generic/calendar/data/zone_names.txt). The Windows zone
// names are shared too: generic/calendar/zone_lookup.h.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace v016::quillet {

inline constexpr std::size_t kZoneCount = 597;
// Every zone and link name of the time zone database, in ascending byte
// order; a named zone's number is its position here (stored data holds it).
extern const std::array<std::string_view, kZoneCount> kZoneNames;

}  // namespace v016::quillet
