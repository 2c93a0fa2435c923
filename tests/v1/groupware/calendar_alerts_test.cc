// Calendar preferences, zone codes, custom zones and alarm recipients over
// in-memory calendar and principal readers.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "v1/groupware/calendar_alerts.h"
#include "v1/quillet/entry.h"

namespace v1::groupware::calendar::alerts {
namespace {

using quillet::Tz;

quillet::ICalendar zones_calendar(const std::string& body) {
  const std::string text = "BEGIN:VCALENDAR\r\n" + body + "END:VCALENDAR\r\n";
  quillet::Parser parser(text);
  auto entry = parser.entry();
  auto* calendar = std::get_if<quillet::ICalendar>(&entry.value);
  EXPECT_TRUE(calendar != nullptr) << body;
  return calendar ? *calendar : quillet::ICalendar{};
}

TEST(V1CalendarAlerts, ZoneCodes) {
  const struct {
    uint16_t code;
    std::optional<Tz> zone;
  } cases[] = {
      {0x0000, Tz::zone(0)},       {0x0256, Tz::zone(598)},       {0x0257, std::nullopt},
      {0x7FFF, std::nullopt},      {0x8000, Tz::floating()},      {0x85A0, Tz::fixed(0)},
      {0x8B40, Tz::fixed(86400)},  {0x8001, Tz::fixed(-86340)},   {0x8B41, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(zone_from_code(c.code), c.zone) << c.code;
}

TEST(V1CalendarAlerts, CustomZones) {
  const Tz berlin = *Tz::from_iana_name("Europe/Berlin");
  const Tz chicago = *Tz::from_iana_name("America/Chicago");
  const Tz paris = *Tz::from_iana_name("Europe/Paris");
  const struct {
    std::string body;
    std::optional<Tz> zone;
  } cases[] = {
      {"BEGIN:VTIMEZONE\r\nX-LIC-LOCATION:SystemV/Europe/Berlin\r\nEND:VTIMEZONE\r\n", std::nullopt},
      {"BEGIN:VTIMEZONE\r\nTZID:Nowhere\r\nX-LIC-LOCATION:SystemV/Europe/Berlin\r\nEND:VTIMEZONE\r\n", berlin},
      {"BEGIN:VTIMEZONE\r\nTZID:Europe/Paris\r\nX-MICROSOFT-CDO-TZID:11\r\nEND:VTIMEZONE\r\n", paris},
      {"BEGIN:VTIMEZONE\r\nTZID:Nowhere\r\nX-MICROSOFT-CDO-TZID:11\r\nEND:VTIMEZONE\r\n", chicago},
      {"BEGIN:VTIMEZONE\r\nTZID:Nowhere\r\nX-MICROSOFT-CDO-TZID:011\r\nEND:VTIMEZONE\r\n", std::nullopt},
      {"BEGIN:VTIMEZONE\r\nTZID:Nowhere\r\nx-lic-location:Europe/Berlin\r\nEND:VTIMEZONE\r\n", std::nullopt},
      {"BEGIN:VTIMEZONE\r\nTZID:Nowhere\r\nEND:VTIMEZONE\r\nBEGIN:VTIMEZONE\r\nTZID:Europe/Paris\r\nEND:VTIMEZONE\r\n"
       "BEGIN:VTIMEZONE\r\nTZID:Europe/Berlin\r\nEND:VTIMEZONE\r\n",
       paris},
  };
  for (const auto& c : cases) EXPECT_EQ(custom_zone(zones_calendar(c.body)), c.zone) << c.body;
}

// In-memory calendars and principals with read counters.
struct FakeStore {
  std::map<std::pair<uint32_t, uint32_t>, std::vector<StoredPreference>> calendars;
  std::map<uint32_t, std::vector<uint32_t>> groups;
  int calendar_reads = 0;
  int principal_reads = 0;

  AlertsSource source() {
    return AlertsSource{
        [this](uint32_t owner, uint32_t calendar) -> std::expected<std::optional<std::vector<StoredPreference>>, trc::Error> {
          ++calendar_reads;
          if (calendar == 999) return std::unexpected(trc::Error(trc::StoreEvent::DataCorruption));
          const auto it = calendars.find({owner, calendar});
          if (it == calendars.end()) return std::nullopt;
          return it->second;
        },
        [this](uint32_t account) -> std::expected<std::vector<uint32_t>, trc::Error> {
          ++principal_reads;
          const auto it = groups.find(account);
          if (it == groups.end()) return std::unexpected(trc::Error(trc::StoreEvent::NotFound));
          return it->second;
        }};
  }
};

StoredPreference pref(uint32_t account, uint16_t flags, StoredTimeZone zone = {}) {
  return StoredPreference{account, flags, std::move(zone), {DefaultAlert{"a1", 1, {}, 2, 3}}};
}

TEST(V1CalendarAlerts, Preferences) {
  FakeStore store;
  store.calendars[{1, 10}] = {pref(2, 0xFFFF, uint16_t{0x8B40}), pref(3, 0, uint16_t{0x0257})};
  AlertsContext context;
  const auto source = store.source();
  const auto views = calendar_preferences(context, source, 1, 10);
  ASSERT_TRUE(views.has_value());
  ASSERT_EQ(views->get().size(), 2u);
  EXPECT_EQ(views->get()[0], (PreferenceView{{DefaultAlert{"a1", 1, {}, 2, 3}}, Tz::fixed(86400), 2, true}));
  EXPECT_EQ(views->get()[1].time_zone, Tz::floating());
  EXPECT_FALSE(views->get()[1].receives_alarms);
  // Cached: no second read; an unstored calendar is cached empty.
  ASSERT_TRUE(calendar_preferences(context, source, 1, 10).has_value());
  EXPECT_TRUE(calendar_preferences(context, source, 1, 11)->get().empty());
  ASSERT_TRUE(calendar_preferences(context, source, 1, 11).has_value());
  EXPECT_EQ(store.calendar_reads, 2);
  // Errors carry where they happened and are not cached.
  const auto failed = calendar_preferences(context, source, 1, 999);
  ASSERT_FALSE(failed.has_value());
  EXPECT_NE(failed.error().event().find(trc::Key::CausedBy), nullptr);
  EXPECT_FALSE(calendar_preferences(context, source, 1, 999).has_value());
  EXPECT_EQ(store.calendar_reads, 4);
}

TEST(V1CalendarAlerts, Recipients) {
  FakeStore store;
  store.calendars[{1, 10}] = {pref(5, 0)};
  store.calendars[{1, 11}] = {pref(5, 1)};
  store.calendars[{1, 12}] = {pref(6, 0)};
  store.calendars[{1, 13}] = {pref(6, 0), pref(5, 0)};
  store.groups[6] = {1};
  store.groups[7] = {1, 9};
  store.groups[8] = {9};
  const auto source = store.source();
  const struct {
    std::string name;
    std::vector<uint32_t> calendars;
    uint32_t account;
    bool expected;
  } cases[] = {
      {"no calendars", {}, 5, false},
      {"owner without views", {12}, 1, true},
      {"cleared then set", {10, 11}, 5, true},
      {"cleared everywhere, even for a member", {12, 13}, 6, false},
      {"member without views", {10}, 7, true},
      {"non-member without views", {10, 11}, 8, false},
  };
  for (const auto& c : cases) {
    AlertsContext context;
    const auto answer = receives_alarms(context, source, c.calendars, 1, c.account);
    ASSERT_TRUE(answer.has_value()) << c.name;
    EXPECT_EQ(*answer, c.expected) << c.name;
  }
  AlertsContext context;
  const int before = store.principal_reads;
  EXPECT_TRUE(receives_alarms(context, source, {12}, 1, 1).value());
  EXPECT_EQ(store.principal_reads, before);
  // Membership is looked up once per context; a missing principal is an error.
  EXPECT_TRUE(receives_alarms(context, source, {10, 12}, 1, 7).value());
  EXPECT_TRUE(receives_alarms(context, source, {10}, 1, 7).value());
  EXPECT_EQ(store.principal_reads, before + 1);
  EXPECT_FALSE(receives_alarms(context, source, {10}, 1, 42).has_value());
  EXPECT_FALSE(receives_alarms(context, source, {999}, 1, 7).has_value());
}

}  // namespace
}  // namespace v1::groupware::calendar::alerts
