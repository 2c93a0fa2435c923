// The built-in zone table and the table of Windows and legacy zone names
// (zone_names.cc, data only).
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

struct LegacyZoneName {
  std::string_view key;
  uint16_t zone;
};
inline constexpr std::size_t kLegacyZoneNameCount = 303;
// Windows zone names, their short and localized forms: sorted by key bytes.
extern const std::array<LegacyZoneName, kLegacyZoneNameCount> kLegacyZoneNames;

}  // namespace v016::quillet
