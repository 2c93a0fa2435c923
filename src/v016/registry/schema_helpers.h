// Small operations on shared schema types that are not walks over the
// descriptors: the match list of a built-in default expression and the
// name lookup of trace value kinds.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "v016/registry/common_names.h"
#include "v016/registry/schema/shared.h"

namespace v016::registry::schema {

using ConditionPair = std::optional<std::pair<std::string, std::string>>;

// Up to three (condition, result) pairs as match entries numbered from 0;
// the pairs after the first absent one are dropped.
std::vector<types::Item<ExpressionMatch>> match_list_from_pairs(const std::array<ConditionPair, 3>& pairs);

// The number of a trace value kind by its exact name; otherwise the
// unknown-variant error listing the eleven names.
std::expected<std::uint16_t, ReadError> trace_value_type_from_name(std::string_view name);

}  // namespace v016::registry::schema
