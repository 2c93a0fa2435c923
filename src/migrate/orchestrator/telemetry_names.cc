#include "migrate/orchestrator/telemetry_names.h"

#include <fmt/format.h>

namespace migrate::orchestrator::global {
namespace {

using platform::json::Json;

// The member `name` of an object, or none.
Json* member(Json& value, std::string_view name) {
  if (!value.is_object()) return nullptr;
  auto it = value.find(name);
  return it == value.end() ? nullptr : &*it;
}

// Calls `f` on each element of an array or member value of an object, in
// order, until it answers a name.
template <class F>
std::optional<std::string> each(Json* list, F&& f) {
  if (!list || !(list->is_array() || list->is_object())) return std::nullopt;
  for (Json& element : *list) {
    if (auto name = f(element)) return name;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> translate_enum_member(const EnumRules& rules, std::string_view enumeration, Json& value,
                                                 std::string_view name) {
  Json* text = member(value, name);
  if (!text || !text->is_string()) return std::nullopt;
  auto values = rules.find(std::string(enumeration));
  if (values == rules.end()) return std::nullopt;
  auto rule = values->second.find(text->get_ref<const std::string&>());
  if (rule == values->second.end()) return std::nullopt;
  if (!rule->second.to) return text->get<std::string>();
  if (!rule->second.to->empty()) *text = rule->second.to->front();
  return std::nullopt;
}

std::optional<std::string> translate_key_values(const EnumRules& rules, Json* key_values) {
  return each(key_values, [&](Json& entry) { return translate_trace_value(rules, member(entry, "value")); });
}

std::optional<std::string> translate_trace_value(const EnumRules& rules, Json* value) {
  if (!value) return std::nullopt;
  Json* type = member(*value, "@type");
  if (!type || !type->is_string()) return std::nullopt;
  const std::string& t = type->get_ref<const std::string&>();
  if (t == "List") {
    return each(member(*value, "value"), [&](Json& item) { return translate_trace_value(rules, &item); });
  }
  if (t == "Event") {
    if (auto name = translate_enum_member(rules, "EventType", *value, "event")) return name;
    return translate_key_values(rules, member(*value, "value"));
  }
  return std::nullopt;
}

bool translate_telemetry_item(const EnumRules& rules, std::vector<model::ReportItem>& items,
                              model::TelemetryRecord& item) {
  const bool metric = item.kind == model::TelemetryRecord::METRIC;
  std::optional<std::string> missing;
  if (metric) {
    missing = translate_enum_member(rules, "MetricType", item.json, "metric");
  } else {
    missing = each(member(item.json, "events"), [&](Json& event) -> std::optional<std::string> {
      if (auto name = translate_enum_member(rules, "EventType", event, "event")) return name;
      return translate_key_values(rules, member(event, "keyValues"));
    });
  }
  if (!missing) return true;
  model::ReportItem report;
  report.message = fmt::format("the {} {} has no v1 equivalent; the {} was not copied",
                               metric ? "metric type" : "event type", *missing, metric ? "metric" : "span");
  report.object = model::ReportObject::named(metric ? "metric" : "span", item.id);
  report.category = model::ReportCategory::Skipped;
  report.severity = model::Severity::Warning;
  items.push_back(std::move(report));
  return false;
}

}  // namespace migrate::orchestrator::global
