// A parameter or result column of a lookup query, and the result rows.
// Variants in their declared order: Integer, Bool, Float, Text, Blob, Null.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "v016/store/bytes.h"

namespace v016::store {

using LookupValue = std::variant<int64_t, bool, double, std::string, Bytes, std::monostate>;
using LookupRow = std::vector<LookupValue>;
using LookupRows = std::vector<LookupRow>;

}  // namespace v016::store
