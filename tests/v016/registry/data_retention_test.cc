// Data retention settings and cron schedules: the stored default record,
// the JSON form, the schedule checks and the generic value.
#include <gtest/gtest.h>

#include "type_test_util.h"
#include "v016/registry/schema/data_retention.h"

namespace v016::registry {
namespace {

using namespace testing;
using schema::Cron;
using schema::DataRetention;

const SchemaType<DataRetention>& retention() {
  static const SchemaType<DataRetention> t("DataRetention");
  return t;
}
const SchemaType<Cron>& cron() {
  static const SchemaType<Cron> t("Cron");
  return t;
}

Cron daily(std::uint64_t hour, std::uint64_t minute = 0) {
  Cron c;
  c.daily = {hour, minute};
  return c;
}

// The default object, written out: Daily 00:00 expunging, data cleanup
// Daily 02:00, blob cleanup Daily 04:00 and metrics Hourly at minute 0.
DataRetention defaults() {
  DataRetention d;
  d.dataCleanupSchedule = daily(2);
  d.blobCleanupSchedule = daily(4);
  d.metricsCollectionInterval.variant = Cron::kHourly;
  return d;
}

const char* kDefaultHex =
    "00 01 80 90 fb d3 09 01 80 a8 cc 7b 01 80 90 fb d3 09 01 80 90 fb d3 09 00 00 00 00 02 00 00 04 00 01 90 4e "
    "00 00 01 80 90 fb d3 09 01 80 90 fb d3 09 01 80 b0 f1 fb 1c 02 00";

TEST(DataRetentionTest, DefaultRecordInBothDirections) {
  const auto bytes = hex(kDefaultHex);
  ASSERT_EQ(bytes.size(), 58u);
  EXPECT_EQ(DataRetention{}, defaults());
  EXPECT_EQ(retention().record(defaults()), bytes);
  EXPECT_EQ(*retention().decode(bytes), defaults());
  auto longer = bytes;
  longer.push_back(0x07);
  EXPECT_EQ(*retention().decode(longer), defaults());
  for (std::size_t n = 1; n < bytes.size(); ++n) EXPECT_FALSE(retention().decode(std::span(bytes).first(n))) << n;
  auto presence = bytes;
  presence[1] = 0x02;
  EXPECT_FALSE(retention().decode(presence));
  auto index = bytes;
  index[24] = 0x03;  // the expunge schedule's variant
  EXPECT_FALSE(retention().decode(index));
}

TEST(DataRetentionTest, JsonForm) {
  const auto& t = retention();
  auto none = t.read(R"({"expungeTrashAfter": null, "@type": "x", "id": 5})");
  EXPECT_FALSE(none.expungeTrashAfter);
  EXPECT_EQ(none.expungeSubmissionsAfter, types::Duration::from_millis(259200000));
  EXPECT_EQ(t.record(none)[1], 0x00);
  EXPECT_TRUE(t.value(none)["expungeTrashAfter"].is_null());
  for (const char* bad : {"1.5", "-1", "\"30d\""})
    EXPECT_EQ(t.read_error(std::string(R"({"expungeTrashAfter": )") + bad + "}"), "invalid Duration") << bad;
  EXPECT_EQ(t.read_error(R"({"maxChangesHistory": -1})"), "invalid value: integer `-1`, expected u64");
  EXPECT_EQ(t.read_error(R"({"maxChangesHistory": 10.0})"), "invalid type: floating point `10.0`, expected u64");
  EXPECT_FALSE(t.read(R"({"maxChangesHistory": null})").maxChangesHistory);
  EXPECT_EQ(t.read_error(R"({"expungeSchedule": null})"), "invalid type: null, expected internally tagged enum Cron");
  // The fourteen fields are read before the surplus is refused.
  EXPECT_EQ(t.read_error(R"([1, 2, 3, 4, ["Daily"], ["Daily"], ["Daily"], 8, 9, 10, 11, 12, 13, ["Hourly"], 15])"),
            "invalid length 15, expected fewer elements in array");
  EXPECT_EQ(t.read_error("[1,2,3,4,5,6,7,8,9,10,11,12,13,14,15]"),
            "invalid type: integer `5`, expected internally tagged enum Cron");
  auto three = t.read("[1, 2, 3]");
  EXPECT_EQ(three.expungeTrashAfter, types::Duration::from_millis(1));
  EXPECT_EQ(three.expungeShareNotifyAfter, types::Duration::from_millis(3));
  EXPECT_EQ(three.expungeSchedulingInboxAfter, types::Duration::from_millis(2592000000));
  EXPECT_EQ(three.holdMetricsFor, types::Duration::from_millis(7776000000));
}

TEST(DataRetentionTest, CronJsonForm) {
  const auto& t = cron();
  Cron weekly;
  weekly.variant = Cron::kWeekly;
  EXPECT_EQ(t.read(R"({"@type": "Weekly"})"), weekly);
  weekly.weekly = {6, 23, 59};
  EXPECT_EQ(t.read(R"(["Weekly", 6, 23, 59])"), weekly);
  EXPECT_EQ(t.read_error(R"(["Weekly", 1, 2, 3, 4])"), "invalid length 4, expected 3 elements in sequence");
  EXPECT_EQ(t.read(R"({"@type": "Daily", "day": 3, "hour": 5})"), daily(5));
  EXPECT_EQ(t.read_error(R"({"hour": 1})"), "missing field `@type`");
  EXPECT_EQ(t.read_error(R"({"@type": "Monthly"})"),
            "unknown variant `Monthly`, expected one of `Daily`, `Weekly`, `Hourly`");
  EXPECT_EQ(t.read_error(R"({"@type": 0})"), "invalid type: integer `0`, expected variant identifier");
  EXPECT_EQ(t.read_error(R"({"@type": "Daily", "hour": -1})"), "invalid value: integer `-1`, expected u64");
  EXPECT_EQ(t.read_error(R"({"@type": "Daily", "hour": "1"})"), "invalid type: string \"1\", expected u64");
}

TEST(DataRetentionTest, ScheduleChecks) {
  auto d = defaults();
  EXPECT_TRUE(retention().findings(d).empty());
  d.expungeSchedule = cron().read(R"({"@type": "Daily", "hour": 24, "minute": 60})");
  d.metricsCollectionInterval.hourly.minute = 60;
  d.dataCleanupSchedule = cron().read(R"(["Weekly", 7, 0, 0])");
  EXPECT_EQ(retention().findings(d),
            (std::vector<std::string>{"Property 'hour' exceeds maximum value of 23",
                                      "Property 'minute' exceeds maximum value of 59",
                                      "Property 'day' exceeds maximum value of 6",
                                      "Property 'minute' exceeds maximum value of 59"}));
}

TEST(DataRetentionTest, GenericValue) {
  EXPECT_EQ(cron().value(daily(2)), platform::json::Json::parse(R"({"hour": 2, "minute": 0, "@type": "Daily"})"));
  auto v = engine::to_value(retention().type(), std::make_unique<DataRetention>(defaults()).get());
  const auto& entries = *v.as_object();
  ASSERT_EQ(entries.size(), 14u);
  EXPECT_EQ(entries.front().first.text(), "expungeTrashAfter");
  EXPECT_EQ(entries.back().first.text(), "metricsCollectionInterval");
  EXPECT_TRUE(v.to_json()["archiveDeletedItemsFor"].is_null());
  EXPECT_EQ(v.to_json()["metricsCollectionInterval"], platform::json::Json::parse(R"({"minute": 0, "@type": "Hourly"})"));
}

}  // namespace
}  // namespace v016::registry
