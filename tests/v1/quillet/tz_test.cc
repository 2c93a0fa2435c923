// The zone table, zone lookups by name, zone codes, offsets and the TZID map
// of a calendar.
#include <gtest/gtest.h>

#include <algorithm>

#include "v1/quillet/datetime.h"
#include "v1/quillet/icalendar.h"

namespace v1::quillet {
namespace {

std::string zone_name_of(std::string_view name) {
  const auto tz = Tz::from_name(name);
  return tz ? std::string(tz->name()) : std::string("<none>");
}

TEST(V1Tz, TableAndExactNames) {
  EXPECT_TRUE(std::is_sorted(kZoneNames.begin(), kZoneNames.end()));
  EXPECT_EQ(kZoneNames[491], "Factory");
  EXPECT_EQ(kZoneNames[598], "posixrules");
  EXPECT_EQ(Tz::from_iana_name("UTC")->code(), 593);
  EXPECT_EQ(Tz::from_iana_name("Europe/Berlin")->index(), 433);
  EXPECT_EQ(Tz::from_iana_name("utc"), std::nullopt);
  EXPECT_EQ(Tz::from_iana_name("America/Argentina/ComodRivadavia")->index(), 61);
  EXPECT_EQ(Tz::from_iana_name("America/Argentina/ComodRivadaviaX"), std::nullopt);  // 33 bytes
  EXPECT_EQ(zone_data(599), nullptr);
}

// The table is generated from the names both versions share; the numbers
// are stored, so they are fixed. "Factory" and "posixrules" are in this
// version's table only, so the names after "Factory" stand one place higher
// than in version 0.16.
TEST(V1Tz, GeneratedTableKeepsItsStoredNumbers) {
  const std::pair<std::string_view, uint16_t> cases[] = {
      {"Africa/Abidjan", 0}, {"America/New_York", 170}, {"Europe/Zurich", 490}, {"Factory", 491},
      {"GB", 492},           {"Pacific/Auckland", 531}, {"UTC", 593},           {"Zulu", 597},
      {"posixrules", 598}};
  EXPECT_EQ(kZoneNames.size(), 599u);
  for (const auto& [name, number] : cases) {
    ASSERT_LT(number, kZoneNames.size());
    EXPECT_EQ(kZoneNames[number], name) << number;
  }
}

TEST(V1Tz, TolerantNames) {
  struct Case {
    std::string_view name;
    std::string_view zone;
  } cases[] = {
      {"UTC", "UTC"},
      {" UTC ", "Etc/GMT"},
      {"utc", "<none>"},
      {"E. Europe Standard Time", "Europe/Chisinau"},
      {"Dateline", "Etc/GMT-12"},
      {"Dateline Standard Time", "Etc/GMT+12"},
      {"Europe/Paris ", "<none>"},
      {" Europe/Paris", "<none>"},
      {"/vendor/1.0/America/New_York", "America/New_York"},
      {"/America/New_York", "America/New_York"},
      {"/vendor/1.0/SystemV/CST6CDT", "CST6CDT"},
      {"SystemV/EST5EDT", "<none>"},
      {"/SystemV/EST5EDT", "<none>"},
      {"(UTC+01:00) Amsterdam, Berlin, Bern, Rome, Stockholm, Vienna", "Europe/Berlin"},
      {"(UTC+05:30) Some cities", "Etc/GMT-5"},
      {"(UTC) Some cities", "<none>"},
      {"(UTC+0) Some cities", "<none>"},
      {"(UTC+00) Some cities", "Etc/GMT-0"},
      {"(GMT-03:00) Some cities", "Etc/GMT+3"},
  };
  for (const auto& c : cases) EXPECT_EQ(zone_name_of(c.name), c.zone) << c.name;
}

TEST(V1Tz, CodesAndOffsets) {
  EXPECT_EQ(static_cast<uint16_t>(Tz::fixed(-18000).code()), 0x8000 | 1140);
  EXPECT_EQ(Tz::fixed(59).code(), Tz::fixed(0).code());
  EXPECT_EQ(Tz::fixed(-59).code(), Tz::fixed(0).code());
  EXPECT_EQ(Tz::floating().code(), -32768);
  const Tz berlin = *Tz::from_iana_name("Europe/Berlin");
  EXPECT_EQ(berlin.offset_at({1704067200, 0}), 3600);  // 2024-01-01T00:00:00Z
  EXPECT_EQ(berlin.offset_at({1719792000, 0}), 7200);  // 2024-07-01T00:00:00Z
  EXPECT_EQ(Tz::zone(700).offset_at({0, 0}), 0);
  EXPECT_EQ(Tz::fixed(-18000).offset_at({0, 0}), -18000);
  // 2024-03-31 02:30 does not exist in Berlin; 2024-10-27 02:30 exists twice.
  const auto gap = berlin.civil_offsets(*CivilDateTime::make(2024, 3, 31, 2, 30));
  ASSERT_TRUE(gap);
  EXPECT_TRUE(gap->gap);
  EXPECT_EQ(gap->first, 3600);
  const auto fold = berlin.civil_offsets(*CivilDateTime::make(2024, 10, 27, 2, 30));
  ASSERT_TRUE(fold);
  EXPECT_FALSE(fold->gap);
  EXPECT_EQ(fold->first, 7200);
  EXPECT_EQ(fold->second, 3600);
}

TEST(V1Tz, ZoneAbbreviation) {
  EXPECT_EQ(icalendar::timezone::zone_abbreviation("CEST"), "CEST");
  for (std::string_view bad : {"", "+03", "GMT+1", "EST5", "-03"}) {
    EXPECT_EQ(icalendar::timezone::zone_abbreviation(bad), std::nullopt) << bad;
  }
}

ICalendarEntry text_entry(ICalendarProperty name, std::string text) {
  return ICalendarEntry{std::move(name), {}, {ICalendarValue{ICalendarText{std::move(text)}}}};
}
ICalendarProperty unknown_property(std::string name) { return ICalendarProperty::named(std::move(name)); }

ICalendarComponent vtimezone(std::string tzid, std::vector<ICalendarEntry> more) {
  ICalendarComponent c;
  c.component_type = ICalendarComponentType::known(ICalendarComponentType::kVtimezone);
  c.entries.push_back(text_entry(*ICalendarProperty::find("TZID"), std::move(tzid)));
  for (auto& e : more) c.entries.push_back(std::move(e));
  return c;
}

TEST(V1Tz, TzidMap) {
  std::vector<ICalendarComponent> components;
  components.push_back(vtimezone("private-1", {text_entry(unknown_property("X-LIC-LOCATION"), "SystemV/EST5EDT")}));
  components.push_back(vtimezone("private-2", {text_entry(unknown_property("X-MICROSOFT-CDO-TZID"), "10")}));
  components.push_back(vtimezone("private-3", {text_entry(unknown_property("X-MICROSOFT-CDO-TZID"), "010")}));
  components.push_back(vtimezone("Europe/Paris", {}));
  const auto map = icalendar::timezone::TzidMap::build(components);
  EXPECT_EQ(map.size(), 3u);
  EXPECT_EQ(map.zone_of("private-1").name(), "EST5EDT");
  EXPECT_EQ(map.zone_of("private-2").name(), "America/New_York");
  EXPECT_TRUE(map.zone_of("private-3").is_floating());
  EXPECT_EQ(map.zone_of("Europe/Paris").name(), "Europe/Paris");
  EXPECT_EQ(map.zone_of("Eastern Standard Time").name(), "America/New_York");
  EXPECT_TRUE(map.zone_of("nowhere at all").is_floating());
  // A later VTIMEZONE of the same TZID wins.
  components.push_back(vtimezone("private-1", {text_entry(unknown_property("X-LIC-LOCATION"), "Asia/Tokyo")}));
  EXPECT_EQ(icalendar::timezone::TzidMap::build(components).zone_of("private-1").name(), "Asia/Tokyo");
}

}  // namespace
}  // namespace v1::quillet
