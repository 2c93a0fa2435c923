#include "v016/common/expr/vocabulary.h"

#include <algorithm>

namespace v016::common::expr {

std::optional<std::uint16_t> variable_id(std::string_view name) {
  // The names are sorted, so a binary search finds them.
  auto it = std::lower_bound(kVariableNames.begin(), kVariableNames.end(), name);
  if (it == kVariableNames.end() || *it != name) return std::nullopt;
  return static_cast<std::uint16_t>(it - kVariableNames.begin());
}

std::optional<std::uint16_t> constant_id(std::string_view name) {
  for (std::size_t i = 0; i < kConstantNames.size(); ++i)
    if (kConstantNames[i] == name) return static_cast<std::uint16_t>(i);
  return std::nullopt;
}

std::optional<std::uint32_t> function_id(std::string_view name) {
  for (std::size_t i = 0; i < kFunctionNames.size(); ++i)
    if (kFunctionNames[i].name == name) return static_cast<std::uint32_t>(i);
  return std::nullopt;
}

std::optional<std::uint16_t> system_value_id(std::string_view name) {
  for (std::size_t i = 0; i < kSystemValueNames.size(); ++i)
    if (kSystemValueNames[i] == name) return static_cast<std::uint16_t>(kFirstSystemValue + i);
  return std::nullopt;
}


}  // namespace v016::common::expr
