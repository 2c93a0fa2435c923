// The data retention settings: the default object's stored bytes (both
// ways), field counts and presence bits of older or newer records, the JSON
// form's defaults and nulls, and the schedules' range checks.
#include <gtest/gtest.h>

#include "../../v016/registry/hex.h"
#include "platform/json/json.h"
#include "v1/registry/object.h"
#include "v1/registry/schema/data_retention.h"

namespace v1::registry {
namespace {

using platform::json::Json;
using schema::Cron;
using schema::DataRetention;
using types::Duration;
using v016::registry::testing::hex;

const ObjectType kKind = ObjectType(DataRetention::kKind);

const char* const kDefaults =
    "00 0e 01 1d 15 9f 03 10 00 d9 4f 13 08 40 31 f7 10 00 d9 4f 13 10 00 d9 4f 13 01 12 00 05 01 01 01 "
    "01 12 00 05 01 05 01 01 12 00 05 01 09 01 42 9c 10 00 d9 4f 13 10 00 d9 4f 13 10 00 8b ef 39 "
    "05 0e 00 03 01 01";

std::optional<DataRetention> decode(const std::vector<std::uint8_t>& bytes) {
  auto o = pickle::decode_object(kKind, bytes);
  if (!o) return std::nullopt;
  return *o->get<DataRetention>();
}

std::expected<DataRetention, std::string> read(const char* json) {
  auto o = json::deserialize_object(kKind, Json::parse(json));
  if (!o) return std::unexpected(o.error().text());
  return *o->get<DataRetention>();
}

Cron daily(std::uint64_t hour) {
  Cron c{};
  c.variant = Cron::kDaily;
  c.daily.hour = hour;
  return c;
}

TEST(DataRetentionTest, DefaultObject) {
  const DataRetention d{};
  EXPECT_EQ(d.expungeTrashAfter, Duration::from_millis(2592000000));
  EXPECT_EQ(d.expungeSubmissionsAfter, Duration::from_millis(259200000));
  EXPECT_EQ(d.expungeSchedule, daily(0));
  EXPECT_EQ(d.dataCleanupSchedule, daily(2));
  EXPECT_EQ(d.blobCleanupSchedule, daily(4));
  EXPECT_EQ(d.maxChangesHistory, 10000u);
  EXPECT_FALSE(d.archiveDeletedItemsFor);
  EXPECT_FALSE(d.archiveDeletedAccountsFor);
  EXPECT_EQ(d.holdMetricsFor, Duration::from_millis(7776000000));
  EXPECT_EQ(d.metricsCollectionInterval.variant, Cron::kHourly);
  EXPECT_EQ(d.metricsCollectionInterval.hourly.minute, 0u);
}

TEST(DataRetentionTest, DefaultsStoredBothWays) {
  const auto bytes = hex(kDefaults);
  ASSERT_EQ(bytes.size(), 70u);
  EXPECT_EQ(Object::from(DataRetention{}).encode(), bytes);
  EXPECT_EQ(decode(bytes), DataRetention{});
}

TEST(DataRetentionTest, FieldCountsAndPresence) {
  // No stored fields: every field its default.
  EXPECT_EQ(decode(hex("00 0a 00 01 01")), DataRetention{});
  // Fourteen fields, presence bit 0 clear: the trash timer has no value.
  auto bytes = hex(kDefaults);
  bytes[5] = 0x9e;
  bytes.erase(bytes.begin() + 7, bytes.begin() + 12);
  bytes[1] = static_cast<std::uint8_t>((bytes.size() - 3) * 4 + 2);
  bytes[2] = 0;
  DataRetention cleared{};
  cleared.expungeTrashAfter.reset();
  EXPECT_EQ(decode(bytes), cleared);
  EXPECT_EQ(Object::from(cleared).encode(), bytes);
  // A fifteenth stored field is skipped.
  auto longer = hex(kDefaults);
  longer[3] = 0x1f;
  longer.push_back(0x2a);
  longer[1] = static_cast<std::uint8_t>((longer.size() - 3) * 4 + 2);
  longer[2] = static_cast<std::uint8_t>(((longer.size() - 3) * 4 + 2) >> 8);
  EXPECT_EQ(decode(longer), DataRetention{});
}

TEST(DataRetentionTest, JsonDefaultsAndNulls) {
  auto empty = read("{}");
  ASSERT_TRUE(empty) << empty.error();
  EXPECT_EQ(*empty, DataRetention{});
  const Json written = Object::from(*empty).serialize();
  EXPECT_EQ(written.size(), 14u);
  EXPECT_TRUE(written["archiveDeletedItemsFor"].is_null());
  EXPECT_TRUE(written["archiveDeletedAccountsFor"].is_null());
  EXPECT_EQ(written["dataCleanupSchedule"], Json::parse(R"({"@type":"Daily","hour":2,"minute":0})"));
  EXPECT_EQ(written["metricsCollectionInterval"], Json::parse(R"({"@type":"Hourly","minute":0})"));

  auto nulls = read(R"({"holdMtaReportsFor": null, "expungeTrashAfter": 0, "expungeTrashAftr": "x"})");
  ASSERT_TRUE(nulls) << nulls.error();
  EXPECT_FALSE(nulls->holdMtaReportsFor);
  EXPECT_EQ(nulls->expungeTrashAfter, Duration::from_millis(0));
  EXPECT_TRUE(Object::from(*nulls).serialize()["holdMtaReportsFor"].is_null());

  auto positional = read("[604800000]");
  ASSERT_TRUE(positional) << positional.error();
  DataRetention week{};
  week.expungeTrashAfter = Duration::from_millis(604800000);
  EXPECT_EQ(*positional, week);

  auto changes = read(R"({"maxChangesHistory": null, "archiveDeletedItemsFor": 86400000})");
  ASSERT_TRUE(changes) << changes.error();
  EXPECT_FALSE(changes->maxChangesHistory);
  EXPECT_EQ(changes->archiveDeletedItemsFor, Duration::from_millis(86400000));
  auto zero = read(R"({"maxChangesHistory": 0})");
  ASSERT_TRUE(zero);
  EXPECT_EQ(zero->maxChangesHistory, 0u);

  // Whole milliseconds are written: 1 s and 500 ns is 1000.
  DataRetention fine{};
  fine.holdTracesFor = Duration{1, 500};
  EXPECT_EQ(Object::from(fine).serialize()["holdTracesFor"], 1000);

  // A schedule given replaces the preset one whole: absent fields are 0.
  auto minute = read(R"({"blobCleanupSchedule": {"@type": "Daily", "minute": 30}})");
  ASSERT_TRUE(minute) << minute.error();
  EXPECT_EQ(minute->blobCleanupSchedule.daily.hour, 0u);
  EXPECT_EQ(minute->blobCleanupSchedule.daily.minute, 30u);
}

TEST(DataRetentionTest, JsonErrors) {
  const struct {
    const char* json;
    const char* error;
  } cases[] = {
      {R"({"expungeTrashAfter": -1})", "invalid Duration"},
      {R"({"expungeTrashAfter": 1.5})", "invalid Duration"},
      {R"({"expungeTrashAfter": "30d"})", "invalid Duration"},
      {R"({"maxChangesHistory": -1})", "invalid value: integer `-1`, expected u64"},
      {R"({"maxChangesHistory": 1.5})", "invalid type: floating point `1.5`, expected u64"},
      {R"({"maxChangesHistory": "1"})", "invalid type: string \"1\", expected u64"},
      {R"({"expungeSchedule": null})", "invalid type: null, expected internally tagged enum Cron"},
      {R"({"expungeSchedule": 5})", "invalid type: integer `5`, expected internally tagged enum Cron"},
      {R"([null,null,null,null,{"@type":"Hourly"},{"@type":"Hourly"},{"@type":"Hourly"},
          null,null,null,null,null,null,{"@type":"Hourly"},0])",
       "invalid length 15, expected fewer elements in array"},
      {"true", "invalid type: boolean `true`, expected struct DataRetention"},
  };
  for (const auto& c : cases) {
    auto r = read(c.json);
    ASSERT_FALSE(r) << c.json;
    EXPECT_EQ(r.error(), c.error) << c.json;
  }
}

TEST(DataRetentionTest, ScheduleRanges) {
  DataRetention d{};
  d.expungeSchedule.daily.hour = 24;
  d.expungeSchedule.daily.minute = 60;
  d.blobCleanupSchedule = Cron{};
  d.blobCleanupSchedule.variant = Cron::kWeekly;
  d.blobCleanupSchedule.weekly.day = 7;
  d.metricsCollectionInterval.hourly.minute = 60;
  ValidationErrors out;
  EXPECT_FALSE(Object::from(d).validate(out));
  const auto p = [](const char* name) { return Property::parse(name).value(); };
  EXPECT_EQ(out, (ValidationErrors{ValidationError::max_value(p("hour"), 23), ValidationError::max_value(p("minute"), 59),
                                   ValidationError::max_value(p("day"), 6), ValidationError::max_value(p("minute"), 59)}));
  ValidationErrors none;
  EXPECT_TRUE(Object::from(DataRetention{}).validate(none));
  EXPECT_TRUE(none.empty());
}

}  // namespace
}  // namespace v1::registry
