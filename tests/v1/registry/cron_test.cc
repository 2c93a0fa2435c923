// Schedules: the JSON form (object and array, the tag anywhere), the
// stored form of each variant as fixed bytes both ways, and the range
// checks of their fields.
#include <gtest/gtest.h>

#include <string>

#include "../../v016/registry/hex.h"
#include "platform/json/json.h"
#include "v1/registry/engine.h"
#include "v1/registry/schema/cron.h"

namespace v1::registry {
namespace {

using platform::json::Json;
using schema::Cron;
using v016::registry::testing::hex;

const desc::TypeDesc& cron_type() { return *desc::find_type("Cron"); }

std::expected<Cron, std::string> read(const std::string& text) {
  Cron c;
  const engine::ReadContext ctx{engine::now_seconds()};
  if (auto e = engine::read_json(cron_type(), Json::parse(text), &c, ctx)) return std::unexpected(e->text());
  return c;
}

Cron daily(std::uint64_t hour, std::uint64_t minute) {
  Cron c;
  c.variant = Cron::kDaily;
  c.daily = {hour, minute};
  return c;
}
Cron weekly(std::uint64_t day, std::uint64_t hour, std::uint64_t minute) {
  Cron c;
  c.variant = Cron::kWeekly;
  c.weekly = {day, hour, minute};
  return c;
}
Cron hourly(std::uint64_t minute) {
  Cron c;
  c.variant = Cron::kHourly;
  c.hourly = {minute};
  return c;
}

std::vector<std::uint8_t> encode(const Cron& c) {
  pickle::Writer w;
  engine::encode(cron_type(), &c, w);
  return w.take();
}

std::optional<Cron> decode(const std::vector<std::uint8_t>& bytes) {
  pickle::Reader r(std::span<const std::uint8_t>(bytes), 0);
  Cron c;
  if (!engine::decode(cron_type(), &c, r, engine::DecodeContext{0})) return std::nullopt;
  return c;
}

TEST(CronTest, JsonReads) {
  const struct {
    std::string json;
    Cron want;
  } cases[] = {
      {R"({"@type":"Daily"})", daily(0, 0)},
      {R"({"hour":4,"@type":"Daily","minute":0})", daily(4, 0)},
      {R"({"@type":"Daily","day":3,"minute":5})", daily(0, 5)},
      {R"({"@type":"Daily","hour":24})", daily(24, 0)},
      {R"({"@type":"Hourly","hour":5,"minute":15})", hourly(15)},
      {R"({"@type":"Weekly","day":9,"hour":30})", weekly(9, 30, 0)},
      {R"({"@type":"Weekly","day":1,"hour":8,"minute":30})", weekly(1, 8, 30)},
      {R"(["Weekly",1,3,30])", weekly(1, 3, 30)},
      {R"(["Weekly",2,3])", weekly(2, 3, 0)},
      {R"(["Hourly"])", hourly(0)},
      {R"({"@type":"Hourly","minute":18446744073709551615})", hourly(18446744073709551615ull)},
  };
  for (const auto& c : cases) {
    auto r = read(c.json);
    ASSERT_TRUE(r) << c.json << ": " << r.error();
    EXPECT_EQ(*r, c.want) << c.json;
  }
}

TEST(CronTest, JsonErrors) {
  const struct {
    std::string json, error;
  } cases[] = {
      {R"({"@type":"daily"})", "unknown variant `daily`, expected one of `Daily`, `Weekly`, `Hourly`"},
      {R"({"@type":0})", "invalid type: integer `0`, expected variant identifier"},
      {R"({"hour":3})", "missing field `@type`"},
      {R"({})", "missing field `@type`"},
      {R"([])", "missing field `@type`"},
      {R"(["Daily",1,2,3])", "invalid length 3, expected 2 elements in sequence"},
      {R"(["Hourly",1,2])", "invalid length 2, expected 1 element in sequence"},
      {R"({"@type":"Daily","minute":-1})", "invalid value: integer `-1`, expected u64"},
      {R"({"@type":"Daily","minute":"5"})", "invalid type: string \"5\", expected u64"},
      {R"({"@type":"Daily","hour":4.0})", "invalid type: floating point `4.0`, expected u64"},
      {R"({"@type":"Daily","hour":null})", "invalid type: null, expected u64"},
      {"null", "invalid type: null, expected internally tagged enum Cron"},
      {R"("Daily")", "invalid type: string \"Daily\", expected internally tagged enum Cron"},
  };
  for (const auto& c : cases) {
    auto r = read(c.json);
    EXPECT_EQ(r ? std::string("(read)") : r.error(), c.error) << c.json;
  }
}

TEST(CronTest, JsonWritesEveryFieldOfTheVariant) {
  const Cron h = hourly(0);
  EXPECT_EQ(engine::write_json(cron_type(), &h).dump(), R"({"@type":"Hourly","minute":0})");
  const Cron w = weekly(1, 3, 30);
  EXPECT_EQ(engine::write_json(cron_type(), &w).dump(), R"({"@type":"Weekly","day":1,"hour":3,"minute":30})");
  const Cron d = daily(2, 0);
  EXPECT_EQ(engine::write_json(cron_type(), &d).dump(), R"({"@type":"Daily","hour":2,"minute":0})");
  for (const Cron& c : {w, d, hourly(59)}) EXPECT_EQ(read(engine::write_json(cron_type(), &c).dump()), c);
}

TEST(CronTest, StoredBytesBothWays) {
  const struct {
    Cron cron;
    const char* bytes;
  } cases[] = {
      {daily(0, 0), "01 12 00 05 01 01 01"},
      {daily(4, 0), "01 12 00 05 01 09 01"},
      {hourly(0), "05 0E 00 03 01 01"},
      {weekly(1, 3, 30), "03 16 00 07 01 03 07 3D"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(encode(c.cron), hex(c.bytes)) << c.bytes;
    EXPECT_EQ(decode(hex(c.bytes)), c.cron) << c.bytes;
  }
  // Fewer stored fields read as 0; surplus ones are skipped; another
  // variant number is corrupt.
  EXPECT_EQ(decode(hex("03 0E 00 03 01 05")), weekly(2, 0, 0));
  EXPECT_EQ(decode(hex("05 16 00 07 01 0B 01 01")), hourly(5));
  EXPECT_FALSE(decode(hex("07 0E 00 03 01 01")));
  EXPECT_FALSE(decode(hex("01 12 00 05 01 01")));
}

TEST(CronTest, RangeChecks) {
  const auto prop = [](const char* n) { return Property::parse(n).value(); };
  const auto findings = [](const Cron& c) {
    ValidationErrors out;
    engine::validate(cron_type(), &c, out);
    return out;
  };
  EXPECT_TRUE(findings(weekly(6, 23, 59)).empty());
  EXPECT_EQ(findings(weekly(7, 24, 60)), (ValidationErrors{ValidationError::max_value(prop("day"), 6),
                                                           ValidationError::max_value(prop("hour"), 23),
                                                           ValidationError::max_value(prop("minute"), 59)}));
  EXPECT_EQ(findings(daily(24, 0)), (ValidationErrors{ValidationError::max_value(prop("hour"), 23)}));
  EXPECT_EQ(findings(daily(24, 0))[0].to_string(), "Property 'hour' exceeds maximum value of 23");
  EXPECT_EQ(findings(hourly(60)), (ValidationErrors{ValidationError::max_value(prop("minute"), 59)}));
}

}  // namespace
}  // namespace v1::registry
