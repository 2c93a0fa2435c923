// The value conversions a property rule names. A null value, or a value of
// another JSON type than the conversion takes, is left unchanged (except by
// string_to_public_optional, which takes null). Sets are JSON objects whose
// members are the elements (each mapped to true).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "mapping/rule_set.h"
#include "platform/json/json.h"

namespace mapping {

enum class ConversionResult : uint8_t { unchanged, converted, failed };

// Converts `value` in place; on failure it is left as it was.
ConversionResult apply_conversion(Conversion conversion, platform::json::Json& value);

// White space trimmed, an optional leading "+", then at least one decimal
// digit, within 64 bits; anything else none.
std::optional<uint64_t> string_to_unsigned(std::string_view text);

}  // namespace mapping
