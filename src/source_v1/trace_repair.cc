#include "source_v1/trace_repair.h"

#include <charconv>

namespace source_v1 {
namespace {

// The member `name` of `json` when it is an object that has one.
platform::json::Json* trace_member(platform::json::Json& json, std::string_view name) {
  if (!json.is_object()) return nullptr;
  auto it = json.find(name);
  return it == json.end() ? nullptr : &*it;
}

void write_trace_item_id(std::string& scratch, uint32_t id) {
  char digits[10];
  auto end = std::to_chars(digits, digits + sizeof digits, id).ptr;
  scratch.assign(digits, end);
}

}  // namespace

void repair_trace_value_json(std::string& scratch, const v1::registry::schema::TraceValue& typed,
                             platform::json::Json& json) {
  using v1::registry::schema::TraceValue;
  platform::json::Json* value = trace_member(json, "value");
  if (value == nullptr) return;
  switch (typed.variant) {
    case TraceValue::kUTCDateTime:
      if (trace_seconds_need_integer(typed.uTCDateTime.value)) *value = typed.uTCDateTime.value;
      return;
    case TraceValue::kList:
      for (const auto& item : typed.list.value) {
        write_trace_item_id(scratch, item.number);
        if (platform::json::Json* member = trace_member(*value, scratch)) {
          repair_trace_value_json(scratch, item.value, *member);
        }
      }
      return;
    case TraceValue::kEvent:
      for (const auto& key_value : typed.event.value) {
        write_trace_item_id(scratch, key_value.number);
        platform::json::Json* member = trace_member(*value, scratch);
        if (member != nullptr && trace_member(*member, "value") != nullptr) {
          repair_trace_value_json(scratch, key_value.value.value, (*member)["value"]);
        }
      }
      return;
    default:
      return;
  }
}

}  // namespace source_v1
