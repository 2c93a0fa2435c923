#include "source_v016/push_subscription.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "generic/email/jmap_names.h"

namespace source_v016 {
namespace {

using generic::email::kPushEmailPropertyNames;

using generic::email::kPushHeaderForms;

using generic::email::kPushUrgencies;

using generic::email::kDataTypeNames;

std::string property_name(const PushEmailProperty& p) {
  if (p.variant < kPushEmailPropertyNames.size()) return std::string(kPushEmailPropertyNames[p.variant]);
  std::string name = "header:" + p.header_name;
  if (p.form < kPushHeaderForms.size()) name += kPushHeaderForms[p.form];
  if (p.all) name += ":all";
  return name;
}

}  // namespace

std::vector<std::string> push_type_names(uint64_t bits) {
  std::vector<std::string> names;
  for (std::size_t k = 0; k < kDataTypeNames.size(); ++k) {
    if (bits & (uint64_t{1} << k)) names.emplace_back(kDataTypeNames[k]);
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<PushEmailEntry> map_push_email_entries(std::vector<PushEmailEntryV016> entries) {
  std::vector<PushEmailEntry> out;
  for (auto& entry : entries) {
    if (entry.filter_items != 0) continue;
    PushEmailEntry mapped;
    mapped.properties.reserve(entry.properties.size());
    for (const auto& p : entry.properties) mapped.properties.push_back(property_name(p));
    mapped.urgency = std::string(kPushUrgencies[std::min<std::size_t>(entry.urgency, kPushUrgencies.size() - 1)]);
    mapped.number = entry.number;
    out.push_back(std::move(mapped));
    entry = {};
  }
  return out;
}

}  // namespace source_v016
