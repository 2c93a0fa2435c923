// The target names of the event and metric types in telemetry records.
#include "migrate/orchestrator/telemetry_names.h"

#include <gtest/gtest.h>

namespace migrate::orchestrator::global {
namespace {

using platform::json::Json;

EnumRules telemetry_rules() {
  EnumRules rules;
  rules["MetricType"]["message-ingest.index-time"] = {std::vector<std::string>{"search-index.index-time"}};
  rules["MetricType"]["dkim.modified"] = {std::nullopt};
  rules["EventType"]["old.renamed"] = {std::vector<std::string>{"new.first", "new.second", "new.third"}};
  rules["EventType"]["old.dropped"] = {std::nullopt};
  rules["EventType"]["old.later-dropped"] = {std::nullopt};
  rules["EventType"]["old.empty"] = {std::vector<std::string>{}};
  return rules;
}

model::TelemetryRecord span(Json events, uint64_t id = 5) { return {Json{{"events", std::move(events)}}, id, 0}; }

Json event(std::string name, Json key_values = Json::object()) {
  return Json{{"event", std::move(name)}, {"timestamp", "1970-01-01T00:00:00Z"}, {"keyValues", std::move(key_values)}};
}

Json nested_event(std::string name, Json key_values = Json::object()) {
  return Json{{"@type", "Event"}, {"event", std::move(name)}, {"value", std::move(key_values)}};
}

TEST(TelemetryNames, Metrics) {
  const EnumRules rules = telemetry_rules();
  std::vector<model::ReportItem> items;
  model::TelemetryRecord renamed{Json{{"@type", "Counter"}, {"count", 1}, {"metric", "message-ingest.index-time"}}, 3, 1};
  EXPECT_TRUE(translate_telemetry_item(rules, items, renamed));
  EXPECT_EQ(renamed.json["metric"], "search-index.index-time");
  model::TelemetryRecord dropped{Json{{"@type", "Counter"}, {"count", 1}, {"metric", "dkim.modified"}}, 4, 1};
  EXPECT_FALSE(translate_telemetry_item(rules, items, dropped));
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].message, "the metric type dkim.modified has no v1 equivalent; the metric was not copied");
  EXPECT_EQ(items[0].object, model::ReportObject::named("metric", 4));
  EXPECT_EQ(items[0].category, model::ReportCategory::Skipped);
  EXPECT_EQ(items[0].severity, model::Severity::Warning);
}

TEST(TelemetryNames, SpansAreWalkedDepthFirst) {
  const EnumRules rules = telemetry_rules();
  struct Case {
    const char* what;
    model::TelemetryRecord record;
    bool kept;
    Json expected;  // the value afterwards
  };
  // An event nested in a list inside an event value inside the key values.
  const Json deep = {{"0", {{"key", "k"}, {"value", {{"@type", "List"}, {"value", {nested_event("old.renamed")}}}}}}};
  const Json deep_renamed = {
      {"0", {{"key", "k"}, {"value", {{"@type", "List"}, {"value", {nested_event("new.first")}}}}}}};
  Case cases[] = {
      {"renamed to the first name", span({{"0", event("old.renamed")}}), true, span({{"0", event("new.first")}}).json},
      {"nested to any depth", span({{"0", event("x", {{"0", {{"value", nested_event("old.renamed", deep)}}}})}}),
       true, span({{"0", event("x", {{"0", {{"value", nested_event("new.first", deep_renamed)}}}})}}).json},
      {"an empty rule and no rule leave the name", span(Json::array({event("old.empty"), event("other")})), true,
       span(Json::array({event("old.empty"), event("other")})).json},
      {"no usable events", model::TelemetryRecord{Json{{"events", 7}}, 1, 0}, true, Json{{"events", 7}}},
      {"not an object", model::TelemetryRecord{Json::array(), 1, 0}, true, Json::array()},
      {"a type differing in case is no list",
       span({{"0", event("x", {{"0", {{"value", {{"@type", "list"}, {"value", {nested_event("old.dropped")}}}}}}})}}),
       true,
       span({{"0", event("x", {{"0", {{"value", {{"@type", "list"}, {"value", {nested_event("old.dropped")}}}}}}})}})
           .json},
  };
  for (Case& c : cases) {
    std::vector<model::ReportItem> items;
    EXPECT_EQ(translate_telemetry_item(rules, items, c.record), c.kept) << c.what;
    EXPECT_EQ(c.record.json, c.expected) << c.what;
    EXPECT_TRUE(items.empty()) << c.what;
  }
}

TEST(TelemetryNames, TheFirstNameWithoutEquivalentRemovesTheSpan) {
  const EnumRules rules = telemetry_rules();
  std::vector<model::ReportItem> items;
  // Member order is name order: "10" comes before "2".
  model::TelemetryRecord record =
      span({{"10", event("old.renamed")}, {"2", event("old.dropped")}, {"3", event("old.later-dropped")}}, 8);
  EXPECT_FALSE(translate_telemetry_item(rules, items, record));
  EXPECT_EQ(record.json["events"]["10"]["event"], "new.first") << "names before it stay rewritten";
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].message, "the event type old.dropped has no v1 equivalent; the span was not copied");
  EXPECT_EQ(items[0].object, model::ReportObject::named("span", 8));

  // An event value whose own name has no equivalent: its key values are not visited.
  Json value = nested_event("old.dropped", {{"0", {{"value", nested_event("old.renamed")}}}});
  EXPECT_EQ(translate_trace_value(rules, &value), "old.dropped");
  EXPECT_EQ(value["value"]["0"]["value"]["event"], "old.renamed");
  EXPECT_EQ(translate_trace_value(rules, nullptr), std::nullopt);
  EXPECT_EQ(translate_key_values(rules, nullptr), std::nullopt);
}

}  // namespace
}  // namespace migrate::orchestrator::global
