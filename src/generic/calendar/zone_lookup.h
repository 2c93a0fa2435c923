// Zone names as calendar data writes them: the Windows zone name table and
// the tolerant name lookup both library versions share. Each version keeps
// its own table of IANA names (its zone numbers are stored) and hands the
// lookup its exact-name search.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace generic::calendar {

struct WindowsZoneName {
  std::string_view key;
  std::string_view zone;
};
inline constexpr std::size_t kWindowsZoneNameCount = 303;
// Windows registry zone names, the same without " Standard Time" and display
// names of older mail clients, each with the IANA name it stands for; sorted
// by key bytes.
extern const std::array<WindowsZoneName, kWindowsZoneNameCount> kWindowsZoneNames;

// The IANA name a Windows-table key (3 to 56 bytes, exact bytes) maps to.
std::optional<std::string_view> windows_zone(std::string_view key);

// A zone number of the caller's table for an exact IANA name, or none.
using ExactZoneLookup = std::optional<uint16_t> (*)(std::string_view name);

// The tolerant lookup of a zone name found in calendar data, in this order:
// the exact name; then, on the name trimmed of Unicode white space, a
// parenthesised UTC offset in front ("(UTC+01:00) Amsterdam, ...") is split
// off, a path-like identifier ("/vendor/version/Europe/London", with
// "SystemV/" dropped after two components) is tried as an exact name; the
// rest is looked up as a Windows key, and failing that the offset text gives
// an "Etc/GMT" zone ("UTC+05:30" gives "Etc/GMT-5"). Keys and names are
// case-sensitive.
std::optional<uint16_t> find_zone_by_any_name(std::string_view name, ExactZoneLookup exact);

}  // namespace generic::calendar
