// Date-times of stored trace values outside the JSON text range become
// integers of seconds.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "source_v1/trace_repair.h"

namespace source_v1 {
namespace {

using platform::json::Json;
using v1::registry::schema::TraceValue;

TraceValue date_time(int64_t seconds) {
  TraceValue v;
  v.variant = TraceValue::kUTCDateTime;
  v.uTCDateTime.value = seconds;
  return v;
}

Json date_time_json(const std::string& text) { return Json{{"@type", "UTCDateTime"}, {"value", text}}; }

TEST(TraceRepair, DateTimesAtTheBounds) {
  struct Case {
    int64_t seconds;
    std::string text;
    Json want;
  };
  const std::vector<Case> cases{
      {32535215999, "3000-12-31T23:59:59Z", "3000-12-31T23:59:59Z"},
      {32535216000, "3001-01-01T00:00:00Z", 32535216000},
      {-1, "1969-12-31T23:59:59Z", -1},
      {0, "1970-01-01T00:00:00Z", "1970-01-01T00:00:00Z"},
      {INT64_MIN, "x", INT64_MIN},
  };
  std::string scratch;
  for (const Case& c : cases) {
    Json json = date_time_json(c.text);
    repair_trace_value_json(scratch, date_time(c.seconds), json);
    EXPECT_EQ(json["value"], c.want) << c.seconds;
    EXPECT_EQ(json["@type"], "UTCDateTime");
  }
  // A missing "value" is not added; a JSON of another type is left alone.
  Json bare{{"@type", "UTCDateTime"}};
  repair_trace_value_json(scratch, date_time(-1), bare);
  EXPECT_EQ(bare, (Json{{"@type", "UTCDateTime"}}));
  Json text = "1969";
  repair_trace_value_json(scratch, date_time(-1), text);
  EXPECT_EQ(text, "1969");
}

TEST(TraceRepair, EventKeyValueListFoundThroughItemIds) {
  TraceValue list;
  list.variant = TraceValue::kList;
  list.list.value = {{0, date_time(47335190400)},           // 3500
                     {7, date_time(100)},                   // 1970: stays text
                     {4294967295u, date_time(47335190400)},  // 3500
                     {9, date_time(-5)}};                   // no member for it
  TraceValue event;
  event.variant = TraceValue::kEvent;
  event.event.value = {{3, {1, list}}, {5, {2, date_time(-1)}}, {6, {2, date_time(-1)}}};
  Json json = Json::parse(R"({"@type":"Event","value":{
      "3":{"key":"a","value":{"@type":"List","value":{
          "0":{"@type":"UTCDateTime","value":"3500-01-01T00:00:00Z"},
          "7":{"@type":"UTCDateTime","value":"1970-01-01T00:01:40Z"},
          "4294967295":{"@type":"UTCDateTime","value":"3500-01-01T00:00:00Z"}}}},
      "5":"not an object",
      "6":{"key":"c"},
      "8":{"key":"d","value":{"@type":"UTCDateTime","value":"1969-12-31T23:59:59Z"}}}})");
  Json want = json;
  want["value"]["3"]["value"]["value"]["0"]["value"] = 47335190400;
  want["value"]["3"]["value"]["value"]["4294967295"]["value"] = 47335190400;
  std::string scratch;
  repair_trace_value_json(scratch, event, json);
  EXPECT_EQ(json, want);
}

TEST(TraceRepair, OtherVariantsLeaveTheirJson) {
  std::string scratch;
  for (uint16_t variant : {TraceValue::kString, TraceValue::kUnsignedInt, TraceValue::kInteger, TraceValue::kBoolean,
                           TraceValue::kFloat, TraceValue::kDuration, TraceValue::kIpAddr, TraceValue::kNull}) {
    TraceValue v = date_time(-1);
    v.variant = variant;
    Json json = date_time_json("1969-12-31T23:59:59Z");
    repair_trace_value_json(scratch, v, json);
    EXPECT_EQ(json, date_time_json("1969-12-31T23:59:59Z")) << variant;
  }
}

}  // namespace
}  // namespace source_v1
