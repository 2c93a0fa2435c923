// The import form of delivery traces: telemetry span records read leniently
// into trace events, beside the registry's own stricter JSON form.
#include "v1/registry/trace_import.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/json/json.h"
#include "v1/registry/object.h"
#include "v1/trc/event_type.h"

namespace v1::registry {
namespace {

using platform::json::Json;

Json parse_record(const std::string& text) {
  auto parsed = platform::json::parse(text);
  EXPECT_TRUE(parsed) << text;
  return parsed ? *parsed : Json();
}

std::string error_of_record(const std::string& text) {
  auto events = read_trace_events(parse_record(text));
  if (events) return "(no error)";
  return events.error().text();
}

TEST(TraceImportTest, RecordsWithoutEventsGiveNone) {
  for (const char* text : {"[1]", "\"x\"", "null", "{}", "{\"other\": 1}", "{\"events\": {}}"}) {
    auto events = read_trace_events(parse_record(text));
    ASSERT_TRUE(events) << text;
    EXPECT_TRUE(events->empty()) << text;
  }
}

TEST(TraceImportTest, ErrorsEndTheWholeRecord) {
  struct Case {
    const char* record;
    const char* error;
  };
  const Case cases[] = {
      {R"({"events": []})", "expected a map of string keys to values"},
      {R"({"events": {"b": {}}})", "invalid integer key: b"},
      {R"({"events": {"0": {"timestamp": 1.5}}})", "invalid DateTime"},
      {R"({"events": {"0": {"timestamp": 18446744073709551615}}})", "invalid DateTime"},
      {R"({"events": {"0": {"timestamp": "yesterday"}}})", "invalid DateTime"},
      {R"({"events": {"0": {"keyValues": [1]}}})", "expected a map of string keys to values"},
      {R"({"events": {"0": {"keyValues": {"x": {}}}}})", "invalid integer key: x"},
      {R"({"events": {"0": {}, "1": {"event": "no.such-event"}}})", "unknown variant `no.such-event`"},
      {R"({"events": {"0": {"keyValues": {"0": {"key": "RemoteIp"}}}}})", "unknown variant `RemoteIp`"},
      {R"({"events": {"0": {"keyValues": {"0": {"key": "x"}}}}})", "unknown variant `x`"},
      {R"({"events": {"0": {"keyValues": {"0": {"value": {"@type": "Integer", "value": "5"}}}}}})", "invalid type"},
      {R"({"events": {"0": {"keyValues": {"0": {"value": 5}}}}})", "invalid type"},
      {R"({"events": {"0": {"keyValues": {"0": {"value": {"@type": "List", "value": []}}}}}})",
       "expected a map of string keys to values"},
  };
  for (const auto& c : cases) EXPECT_NE(error_of_record(c.record).find(c.error), std::string::npos) << c.record;
  // Type errors of the event name and the timestamp.
  EXPECT_NE(error_of_record(R"({"events": {"0": {"event": 3}}})").find("invalid type"), std::string::npos);
  EXPECT_NE(error_of_record(R"({"events": {"0": {"timestamp": true}}})").find("invalid type"), std::string::npos);
}

TEST(TraceImportTest, EventsComeInPositionOrderWithDefaults) {
  auto events = read_trace_events(parse_record(
      R"({"events": {"10": {"event": "acme.auth-valid", "timestamp": 1700000000},
                     "9": {"timestamp": -1}, "+7": 7, "01": {"timestamp": "2024-01-01T00:00:00Z"},
                     "1": {"timestamp": 5}}})"));
  ASSERT_TRUE(events) << events.error().text();
  ASSERT_EQ(events->size(), 5u);
  // "01" and "1" both stand at position 1: both kept, in the byte order of
  // their names.
  EXPECT_EQ((*events)[0].number, 1u);
  EXPECT_EQ((*events)[0].value.timestamp, 1704067200);
  EXPECT_EQ((*events)[1].number, 1u);
  EXPECT_EQ((*events)[1].value.timestamp, 5);
  // An entry that is no object takes every default, the current time too.
  EXPECT_EQ((*events)[2].number, 7u);
  EXPECT_EQ((*events)[2].value.event, schema::TraceEvent{}.event);
  EXPECT_GT((*events)[2].value.timestamp, 1700000000);
  EXPECT_TRUE((*events)[2].value.keyValues.empty());
  EXPECT_EQ((*events)[3].number, 9u);
  EXPECT_EQ((*events)[3].value.timestamp, -1);
  EXPECT_EQ((*events)[4].number, 10u);
  EXPECT_EQ((*events)[4].value.event, v1::trc::EventType::try_parse("acme.auth-valid")->code());
  EXPECT_EQ((*events)[4].value.timestamp, 1700000000);
}

TEST(TraceImportTest, PairsAndValuesFollowTheImportRules) {
  auto events = read_trace_events(parse_record(R"({"events": {"0": {"keyValues": {
      "0": {"key": "remoteIp", "value": {"@type": "IpAddr", "value": "192.0.2.1"}},
      "1": {"key": "queueId", "value": {"@type": "UTCDateTime", "value": 1700000000}},
      "01": "text",
      "2": {"value": {"@type": "List", "value": {"0": {"@type": "UTCDateTime", "value": 5}}}},
      "3": {"key": "details", "value": {"@type": "Null"}},
      "4": {"key": "causedBy", "value": {"@type": "Event", "event": "acme.auth-valid",
                                         "value": {"0": {"key": "tls", "value": {"@type": "UTCDateTime", "value": 6}}}}}
  }}}})"));
  ASSERT_TRUE(events) << events.error().text();
  ASSERT_EQ(events->size(), 1u);
  const auto& pairs = (*events)[0].value.keyValues;
  ASSERT_EQ(pairs.size(), 6u);
  // Position 1 twice: "01" (a pair with every default) before "1".
  EXPECT_EQ(pairs[0].number, 0u);
  EXPECT_EQ(pairs[0].value.key, 40);
  EXPECT_EQ(pairs[0].value.value.variant, schema::TraceValue::kIpAddr);
  EXPECT_EQ(pairs[1].number, 1u);
  EXPECT_EQ(pairs[1].value.key, 0);
  EXPECT_EQ(pairs[1].value.value, schema::TraceValue{});
  EXPECT_EQ(pairs[2].value.key, 36);
  EXPECT_EQ(pairs[2].value.value.variant, schema::TraceValue::kUTCDateTime);
  EXPECT_EQ(pairs[2].value.value.uTCDateTime.value, 1700000000);
  // A pair without a key is accountName; the import rules hold inside lists.
  EXPECT_EQ(pairs[3].value.key, 0);
  ASSERT_EQ(pairs[3].value.value.variant, schema::TraceValue::kList);
  ASSERT_EQ(pairs[3].value.value.list.value.size(), 1u);
  EXPECT_EQ(pairs[3].value.value.list.value[0].value.uTCDateTime.value, 5);
  EXPECT_EQ(pairs[4].value.value.variant, schema::TraceValue::kNull);
  // ... and inside the pairs of Event values.
  ASSERT_EQ(pairs[5].value.value.variant, schema::TraceValue::kEvent);
  ASSERT_EQ(pairs[5].value.value.event.value.size(), 1u);
  EXPECT_EQ(pairs[5].value.value.event.value[0].value.value.uTCDateTime.value, 6);
}

TEST(TraceImportTest, TheRegistryFormStaysStrict) {
  // The same shapes in a stored trace's JSON: a date-time value must be a
  // text, and a position given twice is refused.
  const ObjectType trace(schema::Trace::kKind);
  auto integer_time = platform::json::parse(R"({"events": {"0": {"event": "acme.auth-valid",
      "timestamp": "1970-01-01T00:00:00Z", "keyValues": {"0": {"key": "tls",
      "value": {"@type": "UTCDateTime", "value": 1700000000}}}}}})");
  ASSERT_TRUE(integer_time);
  EXPECT_FALSE(json::deserialize_object(trace, *integer_time));
  auto twice = platform::json::parse(R"({"events": {"0": {"event": "acme.auth-valid",
      "timestamp": "1970-01-01T00:00:00Z", "keyValues": {"1": {"key": "tls", "value": {"@type": "Null"}},
      "01": {"key": "to", "value": {"@type": "Null"}}}}}})");
  ASSERT_TRUE(twice);
  auto read = json::deserialize_object(trace, *twice);
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error().text(), "duplicate integer key: 1");
}

TEST(TraceImportTest, NestingIsBounded) {
  Json value = {{"@type", "Null"}};
  for (int i = 0; i < 300; ++i) value = {{"@type", "List"}, {"value", {{"0", value}}}};
  auto read = read_trace_value_import(value);
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error().text(), "recursion limit exceeded");
}

}  // namespace
}  // namespace v1::registry
