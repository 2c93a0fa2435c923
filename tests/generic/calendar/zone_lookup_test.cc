// The shared Windows zone name table and the tolerant lookup over a small
// exact-name table.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "generic/calendar/zone_lookup.h"

namespace generic::calendar {
namespace {

constexpr std::array<std::string_view, 4> kLookupTestZones = {"America/New_York", "EST5EDT", "Etc/GMT-0",
                                                              "Etc/GMT-5"};

std::optional<uint16_t> lookup_test_zone(std::string_view name) {
  const auto it = std::find(kLookupTestZones.begin(), kLookupTestZones.end(), name);
  if (it == kLookupTestZones.end()) return std::nullopt;
  return static_cast<uint16_t>(it - kLookupTestZones.begin());
}

TEST(ZoneLookup, WindowsTableIsSortedAndCased) {
  EXPECT_TRUE(std::is_sorted(kWindowsZoneNames.begin(), kWindowsZoneNames.end(),
                             [](const auto& a, const auto& b) { return a.key < b.key; }));
  EXPECT_EQ(windows_zone("E. Europe Standard Time"), "Europe/Chisinau");
  EXPECT_EQ(windows_zone("Dateline"), "Etc/GMT-12");
  EXPECT_EQ(windows_zone("Dateline Standard Time"), "Etc/GMT+12");
  EXPECT_EQ(windows_zone("UTC"), "Etc/GMT");
  EXPECT_EQ(windows_zone("utc"), std::nullopt);
}

TEST(ZoneLookup, TolerantForms) {
  struct Case {
    std::string_view name;
    std::optional<uint16_t> zone;
  } cases[] = {
      {"America/New_York", 0},
      {" America/New_York", std::nullopt},
      {"Eastern Standard Time", 0},
      {"/a/b/America/New_York", 0},
      {"/America/New_York", 0},
      {"/a/b/SystemV/EST5EDT", 1},
      {"SystemV/EST5EDT", std::nullopt},
      {"/SystemV/EST5EDT", std::nullopt},
      {"(UTC+05:30) Nowhere in particular", 3},
      {"(UTC+00) Nowhere", 2},
      {"(UTC+0) Nowhere", std::nullopt},
      {"(UTC) Nowhere", std::nullopt},
      {"   ", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(find_zone_by_any_name(c.name, lookup_test_zone), c.zone) << c.name;
}

}  // namespace
}  // namespace generic::calendar
