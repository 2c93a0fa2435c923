#include "v016/registry/schema_helpers.h"

#include "v016/registry/descriptor.h"

namespace v016::registry::schema {

std::vector<types::Item<ExpressionMatch>> match_list_from_pairs(const std::array<ConditionPair, 3>& pairs) {
  std::vector<types::Item<ExpressionMatch>> out;
  out.reserve(3);
  for (std::uint32_t k = 0; k < 3; ++k) {
    if (!pairs[k]) break;
    out.push_back({k, ExpressionMatch{pairs[k]->first, pairs[k]->second}});
  }
  return out;
}

std::expected<std::uint16_t, ReadError> trace_value_type_from_name(std::string_view name) {
  const auto& e = *desc::find_type("TraceValueType")->enumeration;
  const int i = e.find(name);
  if (i < 0) return std::unexpected(ReadError::unknown_variant(name, e.values));
  return static_cast<std::uint16_t>(i);
}

}  // namespace v016::registry::schema
