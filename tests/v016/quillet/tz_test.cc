// The built-in zone table, Tz::from_name and zone rules.
#include <gtest/gtest.h>

#include <algorithm>

#include "v016/quillet/tz.h"
#include "v016/quillet/zone_names.h"

namespace v016::quillet {
namespace {

std::string zone_of(std::string_view name) {
  const auto tz = Tz::from_name(name);
  return tz ? std::string(tz->name()) : std::string("<none>");
}

TEST(TzTest, ZoneTableNumbers) {
  EXPECT_EQ(Tz::from_zone_name("Africa/Abidjan")->zone(), 0);
  EXPECT_EQ(Tz::from_zone_name("Etc/UTC")->zone(), 424);
  EXPECT_EQ(Tz::from_zone_name("Europe/Berlin")->zone(), 433);
  EXPECT_EQ(Tz::from_zone_name("UTC")->zone(), 592);
  EXPECT_EQ(Tz::from_zone_name("Zulu")->zone(), 596);
  EXPECT_EQ(Tz::from_zone_name("europe/berlin"), std::nullopt);
  EXPECT_TRUE(std::is_sorted(kZoneNames.begin(), kZoneNames.end()));
}

// The table is generated from the names both versions share; the numbers
// are stored, so they are fixed, and the names only version 1 lists
// ("Factory", "posixrules") are absent here.
TEST(TzTest, GeneratedTableKeepsItsStoredNumbers) {
  const std::pair<std::string_view, std::optional<uint16_t>> cases[] = {
      {"Africa/Abidjan", 0}, {"America/New_York", 170}, {"Europe/Zurich", 490},  {"GB", 491},
      {"Pacific/Auckland", 530}, {"UTC", 592},          {"Zulu", 596},           {"Factory", std::nullopt},
      {"posixrules", std::nullopt}};
  EXPECT_EQ(kZoneNames.size(), 597u);
  for (const auto& [name, number] : cases) {
    const auto tz = Tz::from_zone_name(name);
    EXPECT_EQ(tz ? std::optional<uint16_t>(tz->zone()) : std::nullopt, number) << name;
  }
}

TEST(TzTest, FromName) {
  struct Case {
    const char* name;
    const char* zone;
  } cases[] = {
      {"Europe/Paris", "Europe/Paris"},
      {"Europe/Paris ", "<none>"},
      {"Eastern Standard Time", "America/New_York"},
      {"eastern standard time", "<none>"},
      {"  Eastern Standard Time  ", "America/New_York"},
      {"Nepal", "Asia/Kathmandu"},
      {"Nepal Standard Time", "Asia/Katmandu"},
      {"Dateline", "Etc/GMT-12"},
      {"Dateline Standard Time", "Etc/GMT+12"},
      {"Argentina", "America/Argentina/Buenos_Aires"},
      {"Argentina Standard Time", "America/Buenos_Aires"},
      {"(UTC+01:00) Amsterdam, Berlin, Bern, Rome, Stockholm, Vienna", "Europe/Berlin"},
      {"(UTC+05:30) Somewhere", "Etc/GMT-5"},
      {"(GMT-03:00) Somewhere", "Etc/GMT+3"},
      {"(UTC+00:00) Somewhere", "Etc/GMT-0"},
      {"(UTC) Somewhere", "<none>"},
      {"(XYZ+01:00) Somewhere", "<none>"},
      {"(UTC+01:00 Somewhere", "<none>"},
      {"(UTC+01:00)", "Etc/GMT-1"},
      {"/citadel.org/20070227_1/Europe/London", "Europe/London"},
      {"/vendor/1/SystemV/EST5EDT", "EST5EDT"},
      {"/Europe/London", "Europe/London"},
      {"UTC", "UTC"},
      {"UTC-08", "Etc/GMT+8"},
      {"", "<none>"},
      {"AB", "<none>"},
  };
  for (const auto& c : cases) EXPECT_EQ(zone_of(c.name), c.zone) << c.name;
}

TEST(TzTest, RulesFromTheZoneDatabase) {
  const Tz berlin = *Tz::from_zone_name("Europe/Berlin");
  EXPECT_EQ(berlin.offset_at(1704067200), 3600);  // 2024-01-01T00:00:00Z
  EXPECT_EQ(berlin.offset_at(1719792000), 7200);  // 2024-07-01T00:00:00Z
  // 2024-03-31 02:30 does not exist in Berlin; 2024-10-27 02:30 exists twice.
  EXPECT_TRUE(berlin.resolve_local(1711852200).empty());
  EXPECT_EQ(berlin.resolve_local(1729996200).size(), 2u);
  EXPECT_EQ(Tz::fixed(-18000).offset_at(0), -18000);
  EXPECT_EQ(Tz::floating().offset_at(0), 0);
  // Every table name is known to the zone database.
  for (uint16_t i = 0; i < kZoneCount; ++i) EXPECT_TRUE(Tz::named(i).offset_at(0)) << kZoneNames[i];
}

}  // namespace
}  // namespace v016::quillet
