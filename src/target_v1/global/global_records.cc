#include "target_v1/global/global_records.h"

#include <limits>
#include <utility>

#include "platform/json/json.h"

namespace target_v1::global {
namespace {

uint64_t add_size(uint64_t a, uint64_t b) {
  return b > std::numeric_limits<uint64_t>::max() - a ? std::numeric_limits<uint64_t>::max() : a + b;
}

}  // namespace

uint64_t json_size(const platform::json::Json& value) {
  uint64_t size = 0;
  if (value.is_object()) {
    for (const auto& [name, member] : value.items()) size = add_size(size, add_size(name.size(), json_size(member)));
  } else if (value.is_array()) {
    for (const auto& element : value) size = add_size(size, json_size(element));
  } else if (value.is_string()) {
    size = value.get_ref<const std::string&>().size();
  } else {
    size = 8;
  }
  return size;
}

model::ReportItem spam_model_issue(std::string object_name) {
  model::ReportItem item;
  item.message = "the spam model is written only by the final step, after verification passes";
  item.object = model::ReportObject::named(std::move(object_name), 0);
  item.category = model::ReportCategory::Skipped;
  item.severity = model::Severity::Warning;
  return item;
}

}  // namespace target_v1::global
