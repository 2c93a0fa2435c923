// Trace values read from JSON: the variant named by "@type" (or by the first
// element of the array form), the bodies of the text and integer variants,
// and the errors of a missing or malformed tag.
#include <gtest/gtest.h>

#include "type_test_util.h"
#include "v016/registry/schema/trace_value.h"

namespace v016::registry {
namespace {

using schema::TraceValue;

const std::string kNames =
    "expected one of `String`, `UnsignedInt`, `Integer`, `Boolean`, `Float`, `UTCDateTime`, `Duration`, "
    "`IpAddr`, `List`, `Event`, `Null`";

struct Case {
  const char* json;
  std::uint16_t variant;
  std::string error;  // "" when the value reads
};

TEST(TraceValueTest, Tags) {
  testing::SchemaType<TraceValue> t("TraceValue");
  const Case cases[] = {
      {R"({"@type": "String"})", TraceValue::kString, ""},
      {R"({"@type": "UTCDateTime"})", TraceValue::kUTCDateTime, ""},
      {R"({"@type": "Null"})", TraceValue::kNull, ""},
      {R"({"@type": "Event"})", TraceValue::kEvent, ""},
      {R"(["Null"])", TraceValue::kNull, ""},
      {R"({"@type": "UtcDateTime"})", 0, "unknown variant `UtcDateTime`, " + kNames},
      {R"({"@type": "utcdatetime"})", 0, "unknown variant `utcdatetime`, " + kNames},
      {R"({"@type": "Null "})", 0, "unknown variant `Null `, " + kNames},
      {R"({"@type": ""})", 0, "unknown variant ``, " + kNames},
      // Read on its own, the union takes its tag as a name only.
      {R"({"@type": 10})", 0, "invalid type: integer `10`, expected variant identifier"},
      {R"({"@type": -1})", 0, "invalid type: integer `-1`, expected variant identifier"},
      {R"({"@type": null})", 0, "invalid type: null, expected variant identifier"},
      {R"({"@type": true})", 0, "invalid type: boolean `true`, expected variant identifier"},
      {R"({"value": 1})", 0, "missing field `@type`"},
      {"{}", 0, "missing field `@type`"},
      {"[]", 0, "missing field `@type`"},
      {R"("String")", 0, "invalid type: string \"String\", expected internally tagged enum TraceValue"},
      {"5", 0, "invalid type: integer `5`, expected internally tagged enum TraceValue"},
      {"null", 0, "invalid type: null, expected internally tagged enum TraceValue"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(t.read_error(c.json), c.error) << c.json;
    if (c.error.empty()) {
      EXPECT_EQ(t.read(c.json).variant, c.variant) << c.json;
    }
  }
}

TEST(TraceValueTest, Bodies) {
  testing::SchemaType<TraceValue> t("TraceValue");
  auto text = t.read(R"({"@type": "String", "value": "relay", "other": 1})");
  EXPECT_EQ(text.variant, TraceValue::kString);
  EXPECT_EQ(text.string.value, "relay");
  EXPECT_EQ(t.read(R"(["String", "relay"])"), text);
  EXPECT_EQ(t.read(R"({"@type": "String"})").string.value, "");

  auto number = t.read(R"({"@type": "Integer", "value": -5})");
  EXPECT_EQ(number.variant, TraceValue::kInteger);
  EXPECT_EQ(number.integer.value, -5);
  EXPECT_EQ(t.read(R"(["Integer", -5])"), number);
  EXPECT_EQ(t.read(R"({"@type": "Integer"})").integer.value, 0);
  EXPECT_EQ(t.read(R"({"@type": "Integer", "value": -9223372036854775808})").integer.value, INT64_MIN);

  const std::pair<const char*, const char*> errors[] = {
      {R"({"@type": "Integer", "value": 9223372036854775808})",
       "invalid value: integer `9223372036854775808`, expected i64"},
      {R"({"@type": "Integer", "value": 1.5})", "invalid type: floating point `1.5`, expected i64"},
      {R"({"@type": "Integer", "value": "1"})", "invalid type: string \"1\", expected i64"},
      {R"(["Integer", 1, 2])", "invalid length 2, expected 1 element in sequence"},
      {R"({"@type": "String", "value": 5})", "invalid type: integer `5`, expected a string"},
  };
  for (const auto& [json, error] : errors) EXPECT_EQ(t.read_error(json), error) << json;
}

TEST(TraceValueTest, StoredFormRoundTrip) {
  testing::SchemaType<TraceValue> t("TraceValue");
  for (const char* json : {R"({"@type": "String", "value": "relay"})", R"({"@type": "Integer", "value": -5})",
                           R"({"@type": "Null"})"}) {
    const auto value = t.read(json);
    EXPECT_EQ(t.decode(t.record(value)), value) << json;
  }
}

}  // namespace
}  // namespace v016::registry
