// The DKIM report settings: the default object's stored bytes (both ways),
// older and newer field counts, the JSON form's defaults and the expression
// checks.
#include <gtest/gtest.h>

#include "../../v016/registry/hex.h"
#include "platform/json/json.h"
#include "v1/registry/object.h"
#include "v1/registry/schema/dkim_report_settings.h"

namespace v1::registry {
namespace {

using platform::json::Json;
using schema::DkimReportSettings;
using schema::Expression;
using v016::registry::testing::hex;

const ObjectType kKind = ObjectType(DkimReportSettings::kKind);

// Header, then five expressions: length, 05 (two fields), 01 (no optional
// ones), 01 (no match entries), the else text.
const char* const kDefaults =
    "00 76 02 0b 01 "
    "b6 00 05 01 01 53 27 6e 6f 72 65 70 6c 79 2d 64 6b 69 6d 40 27 20 2b 20 73 79 73 74 65 6d 28 27 72 65 "
    "70 6f 72 74 5f 64 6f 6d 61 69 6e 27 29 "
    "5a 00 05 01 01 25 27 52 65 70 6f 72 74 20 53 75 62 73 79 73 74 65 6d 27 "
    "2e 00 05 01 01 0f 5b 31 2c 20 31 64 5d "
    "6e 00 05 01 01 2f 73 79 73 74 65 6d 28 27 72 65 70 6f 72 74 5f 64 6f 6d 61 69 6e 27 29 "
    "a2 00 05 01 01 49 27 44 4b 49 4d 20 41 75 74 68 65 6e 74 69 63 61 74 69 6f 6e 20 46 61 69 6c 75 72 65 20 52 "
    "65 70 6f 72 74 27";

Expression text(const char* s) { return Expression{.else_ = s}; }

std::optional<DkimReportSettings> decode(const std::vector<std::uint8_t>& bytes) {
  auto o = pickle::decode_object(kKind, bytes);
  if (!o) return std::nullopt;
  return *o->get<DkimReportSettings>();
}

std::expected<DkimReportSettings, std::string> read(const char* json) {
  auto o = json::deserialize_object(kKind, Json::parse(json));
  if (!o) return std::unexpected(o.error().text());
  return *o->get<DkimReportSettings>();
}

TEST(DkimReportSettingsTest, DefaultObject) {
  const DkimReportSettings d{};
  EXPECT_EQ(d.fromAddress, text("'noreply-dkim@' + system('report_domain')"));
  EXPECT_EQ(d.fromName, text("'Report Subsystem'"));
  EXPECT_EQ(d.sendFrequency, text("[1, 1d]"));
  EXPECT_EQ(d.dkimSignDomain, text("system('report_domain')"));
  EXPECT_EQ(d.subject, text("'DKIM Authentication Failure Report'"));
  const std::size_t lengths[] = {41, 18, 7, 23, 36};
  const Expression* all[] = {&d.fromAddress, &d.fromName, &d.sendFrequency, &d.dkimSignDomain, &d.subject};
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(all[i]->else_.size(), lengths[i]);
}

TEST(DkimReportSettingsTest, DefaultsStoredBothWays) {
  const auto bytes = hex(kDefaults);
  EXPECT_EQ(Object::from(DkimReportSettings{}).encode(), bytes);
  EXPECT_EQ(decode(bytes), DkimReportSettings{});
}

TEST(DkimReportSettingsTest, StoredFieldCounts) {
  // Three stored fields, each the empty expression: the last two default.
  auto three = decode(hex("00 52 00 07 01 12 00 05 01 01 01 12 00 05 01 01 01 12 00 05 01 01 01"));
  ASSERT_TRUE(three);
  EXPECT_EQ(three->fromAddress, Expression{});
  EXPECT_EQ(three->sendFrequency, Expression{});
  EXPECT_EQ(three->dkimSignDomain, text("system('report_domain')"));
  EXPECT_EQ(three->subject, text("'DKIM Authentication Failure Report'"));
  // An expression stored with its match list only: its else text is its own
  // default (empty), not the preset of the field.
  auto partial = decode(hex("00 36 00 05 01 12 00 05 01 01 01 0e 00 03 01 01"));
  ASSERT_TRUE(partial);
  EXPECT_EQ(partial->fromName, Expression{});
  EXPECT_EQ(partial->sendFrequency, text("[1, 1d]"));
  // Seven stored fields: the two after the fifth are skipped.
  auto seven = hex(kDefaults);
  seven[3] = 0x0f;
  seven.push_back(0x01);
  seven.push_back(0x01);
  const std::size_t length = (seven.size() - 3) * 4 + 2;
  seven[1] = static_cast<std::uint8_t>(length);
  seven[2] = static_cast<std::uint8_t>(length >> 8);
  EXPECT_EQ(decode(seven), DkimReportSettings{});
  // An announced length beyond the input.
  auto beyond = hex(kDefaults);
  beyond.pop_back();
  EXPECT_FALSE(decode(beyond));
}

TEST(DkimReportSettingsTest, JsonForm) {
  auto empty = read("{}");
  ASSERT_TRUE(empty) << empty.error();
  EXPECT_EQ(*empty, DkimReportSettings{});
  const Json written = Object::from(*empty).serialize();
  EXPECT_EQ(written.size(), 5u);
  EXPECT_EQ(written["sendFrequency"], Json::parse(R"({"match":{},"else":"[1, 1d]"})"));

  auto two = read(R"([{"else":"'a@b'"},{"else":"'A'"}])");
  ASSERT_TRUE(two) << two.error();
  EXPECT_EQ(two->fromAddress, text("'a@b'"));
  EXPECT_EQ(two->fromName, text("'A'"));
  EXPECT_EQ(two->subject, DkimReportSettings{}.subject);

  auto other_case = read(R"({"fromname":{"else":"'x'"}})");
  ASSERT_TRUE(other_case);
  EXPECT_EQ(*other_case, DkimReportSettings{});

  // An expression given without "else" has an empty else text.
  auto no_else = read(R"({"subject":{"match":{}}})");
  ASSERT_TRUE(no_else);
  EXPECT_EQ(no_else->subject, Expression{});

  auto none = read("[]");
  ASSERT_TRUE(none);
  EXPECT_EQ(*none, DkimReportSettings{});
  auto null = read(R"({"fromName": null})");
  ASSERT_FALSE(null);
  EXPECT_EQ(null.error(), "invalid type: null, expected struct Expression");

  auto six = read("[{},{},{},{},{},{}]");
  ASSERT_FALSE(six);
  EXPECT_EQ(six.error(), "invalid length 6, expected fewer elements in array");
}

TEST(DkimReportSettingsTest, Validation) {
  ValidationErrors none;
  EXPECT_TRUE(Object::from(DkimReportSettings{}).validate(none));
  EXPECT_TRUE(none.empty());
  DkimReportSettings d{};
  d.subject.else_.clear();
  ValidationErrors out;
  EXPECT_FALSE(Object::from(d).validate(out));
  EXPECT_EQ(out, ValidationErrors{ValidationError::required(Property::parse("else").value())});
}

}  // namespace
}  // namespace v1::registry
