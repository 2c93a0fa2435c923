#include "target_v1/groupware/write_calendar_convert.h"

#include <gtest/gtest.h>

#include <string>

#include "source_v016/records_groupware.h"
#include "target_v1/default_alerts.h"
#include "v1/groupware/index_items.h"
#include "v1/quillet/tz.h"

namespace target_v1::groupware {
namespace {

namespace records = source_v016::records;
namespace gw = v1::groupware;
using v1::quillet::ICalendarDuration;

struct OffsetCase {
  const char* text;
  std::optional<ICalendarDuration> want;
};

TEST(AlertOffset, ReadsSignedDurationsAndRefusesTheRest) {
  const OffsetCase cases[] = {
      {"-PT15M", ICalendarDuration{.neg = true, .minutes = 15}},
      {"PT0S", ICalendarDuration{}},
      {"P1W", ICalendarDuration{.weeks = 1}},
      {"-P1DT2H", ICalendarDuration{.neg = true, .days = 1, .hours = 2}},
      {"+P3D", ICalendarDuration{.days = 3}},
      {"P", ICalendarDuration{}},
      {"PT", ICalendarDuration{}},
      {"P1DT", ICalendarDuration{.days = 1}},
      {"PT1H1H", ICalendarDuration{.hours = 1}},
      {"PT2H1H", ICalendarDuration{.hours = 1}},
      {"P2D1W", ICalendarDuration{.weeks = 1, .days = 2}},
      {"P4294967295D", ICalendarDuration{.days = 4294967295u}},
      {"", std::nullopt},
      {"-", std::nullopt},
      {"15M", std::nullopt},
      {"PT1D", std::nullopt},
      {"P1H", std::nullopt},
      {"P1T", std::nullopt},
      {"PT1", std::nullopt},
      {"PD", std::nullopt},
      {"PTT", std::nullopt},
      {"P4294967296D", std::nullopt},
      {"p1d", std::nullopt},
      {"P1Y", std::nullopt},
      {"--PT1M", std::nullopt},
  };
  for (const OffsetCase& c : cases) {
    EXPECT_EQ(target_v1::calendar::parse_alert_offset(c.text), c.want) << '"' << c.text << '"';
  }
}

records::CalendarPreference preference_of(uint32_t account) {
  records::CalendarPreference p;
  p.account_id = account;
  p.name = "Work";
  return p;
}

TEST(CalendarConvert, DropsUnreadableAlertsAndKeepsTheOthersInOrder) {
  records::Calendar calendar;
  calendar.document_id = 7;
  calendar.name = "Team";
  records::CalendarPreference p = preference_of(3);
  p.default_alerts = {{"a", "-PT15M", 1}, {"b", "15M", 2}, {"c", "P1D", 4}};
  calendar.preferences = {p};
  calendar.acls = {{9, 0x32}};
  calendar.timestamps = {100, 200};

  std::vector<model::ReportItem> report;
  const gw::Calendar out = convert_calendar(calendar, report);
  ASSERT_EQ(out.preferences.size(), 1u);
  const auto& alerts = out.preferences[0].default_alerts;
  ASSERT_EQ(alerts.size(), 2u);
  EXPECT_EQ(alerts[0].id, "a");
  EXPECT_EQ(alerts[0].flags, 1);
  EXPECT_EQ(alerts[1].id, "c");
  EXPECT_EQ(alerts[1].duration, ICalendarDuration{.days = 1});
  EXPECT_EQ(out.acls, (std::vector<gw::AclGrant>{{.grants = 0x32, .account_id = 9}}));
  EXPECT_EQ(out.created, 100);
  EXPECT_EQ(out.modified, 200);
  EXPECT_EQ(out.dav_flags, 0);

  ASSERT_EQ(report.size(), 1u);
  EXPECT_EQ(report[0].message, "default alert offset 15M does not parse");
  ASSERT_TRUE(report[0].explanation);
  EXPECT_EQ(report[0].explanation->kind, model::Explanation::Kind::DefaultAlert);
  EXPECT_EQ(report[0].explanation->number, 3u);
  EXPECT_EQ(report[0].explanation->text, "b");
  EXPECT_EQ(report[0].object, model::ReportObject::document(model::Collection::Calendar, 7));
  EXPECT_EQ(report[0].category, model::ReportCategory::Dropped);
  EXPECT_EQ(report[0].severity, model::Severity::Warning);
}

TEST(CalendarConvert, ResolvesNamedZonesAndReportsUnknownOnesPerAccount) {
  records::Calendar calendar;
  calendar.document_id = 4;
  records::CalendarPreference known = preference_of(1);
  known.time_zone = "Europe/Berlin";
  records::CalendarPreference made_up_a = preference_of(2);
  made_up_a.time_zone = "Mars/Olympus_Mons";
  records::CalendarPreference made_up_b = preference_of(5);
  made_up_b.time_zone = "Mars/Olympus_Mons";
  records::CalendarPreference none = preference_of(6);
  calendar.preferences = {known, made_up_a, made_up_b, none};

  std::vector<model::ReportItem> report;
  const gw::Calendar out = convert_calendar(calendar, report);
  const auto* berlin = std::get_if<gw::KnownZone>(&out.preferences[0].time_zone);
  ASSERT_NE(berlin, nullptr);
  EXPECT_EQ(berlin->key, v1::quillet::Tz::from_name("Europe/Berlin")->index());
  EXPECT_TRUE(std::holds_alternative<gw::NoZone>(out.preferences[1].time_zone));
  EXPECT_TRUE(std::holds_alternative<gw::NoZone>(out.preferences[2].time_zone));
  EXPECT_TRUE(std::holds_alternative<gw::NoZone>(out.preferences[3].time_zone));

  ASSERT_EQ(report.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(report[i].message, "time zone Mars/Olympus_Mons is unknown to v1, the default time zone applies");
    ASSERT_TRUE(report[i].explanation);
    EXPECT_EQ(report[i].explanation->kind, model::Explanation::Kind::TimeZone);
    EXPECT_EQ(report[i].category, model::ReportCategory::Changed);
    EXPECT_EQ(report[i].severity, model::Severity::Warning);
    EXPECT_EQ(report[i].object, model::ReportObject::document(model::Collection::Calendar, 4));
  }
  EXPECT_EQ(report[0].explanation->number, 2u);
  EXPECT_EQ(report[1].explanation->number, 5u);
}

TEST(CalendarConvert, TakesACustomZoneOnlyWhenItReadsAsATimeZone) {
  const std::string zone =
      "BEGIN:VTIMEZONE\r\nTZID:Custom\r\nBEGIN:STANDARD\r\nDTSTART:19700101T000000\r\nTZOFFSETFROM:+0100\r\n"
      "TZOFFSETTO:+0100\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n";
  records::CalendarPreference good = preference_of(1);
  good.custom_time_zone = zone;
  records::CalendarPreference event = preference_of(2);
  event.custom_time_zone = "BEGIN:VEVENT\r\nUID:x\r\nEND:VEVENT\r\n";
  records::CalendarPreference empty = preference_of(3);
  empty.custom_time_zone = "";

  std::vector<model::ReportItem> report;
  const auto custom = convert_preference_zone(good, 1, report);
  ASSERT_TRUE(std::holds_alternative<gw::CustomZone>(custom));
  EXPECT_TRUE(report.empty());
  EXPECT_TRUE(std::holds_alternative<gw::NoZone>(convert_preference_zone(event, 1, report)));
  EXPECT_TRUE(std::holds_alternative<gw::NoZone>(convert_preference_zone(empty, 1, report)));
  ASSERT_EQ(report.size(), 2u);
  EXPECT_EQ(report[0].message, "custom time zone does not parse in v1, the default time zone applies");
  EXPECT_EQ(report[1].explanation->number, 3u);
}

TEST(AddressBookConvert, WarnsAboutSharesThatLoseMayWrite) {
  struct Case {
    uint64_t rights;
    bool warns;
  };
  const Case cases[] = {{0x32, true}, {0x72, false}, {0x30, false}, {0x3F, true}, {0xFFFF, false}};
  for (const Case& c : cases) {
    records::AddressBook book;
    book.acls = {{11, c.rights}};
    std::vector<model::ReportItem> report;
    append_share_warnings(convert_address_book(book), 2, report);
    EXPECT_EQ(report.size(), c.warns ? 1u : 0u) << c.rights;
  }

  records::AddressBook two;
  two.acls = {{11, 0x32}, {12, 0x40}, {13, 0x33}};
  std::vector<model::ReportItem> report;
  append_share_warnings(convert_address_book(two), 2, report);
  ASSERT_EQ(report.size(), 2u);
  EXPECT_EQ(report[0].message,
            "the share with account 11 keeps its rights, but v1 no longer reports mayWrite for it: v1 also requires "
            "the remove items right, which v0.16 granted only with mayDelete");
  EXPECT_NE(report[1].message.find("account 13 "), std::string::npos);
  EXPECT_FALSE(report[0].explanation);
  EXPECT_EQ(report[0].object, model::ReportObject::document(model::Collection::AddressBook, 2));
  EXPECT_EQ(report[0].category, model::ReportCategory::Changed);
  EXPECT_EQ(report[0].severity, model::Severity::Warning);
}

TEST(FileNodeConvert, SizesParentAndItemsOfFoldersAndFiles) {
  records::FileNode folder;
  folder.name = "0123456789";
  folder.timestamps = {10, 20};
  const gw::FileNode v1_folder = convert_file_node(folder);
  EXPECT_EQ(v1_folder.parent_id, 0u);
  EXPECT_EQ(gw::file_node_size(v1_folder), 194u);
  EXPECT_EQ(gw::file_node_index_items(v1_folder).size(), 3u);
  EXPECT_EQ(v1_folder.created, 10);
  EXPECT_EQ(v1_folder.modified, 20);
  EXPECT_EQ(v1_folder.third_time, 20);
  EXPECT_EQ(v1_folder.fourth_time, 20);

  records::FileNode file = folder;
  file.parent = 0;
  file.file = records::StoredFile{.size = 1000, .media_type = "text/plain"};
  file.file->blob_hash[0] = 0xAB;
  const gw::FileNode v1_file = convert_file_node(file);
  EXPECT_EQ(v1_file.parent_id, 1u);
  EXPECT_EQ(gw::file_node_size(v1_file), 1204u);
  EXPECT_EQ(gw::file_node_index_items(v1_file).size(), 5u);
  const auto* content = std::get_if<gw::FileContent>(&v1_file.kind);
  ASSERT_NE(content, nullptr);
  EXPECT_EQ(content->blob_hash[0], 0xAB);
  EXPECT_EQ(content->media_type, "text/plain");
}

}  // namespace
}  // namespace target_v1::groupware
