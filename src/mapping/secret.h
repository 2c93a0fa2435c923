// The copies of values that issues may show: secrets are hidden as "****".
//
// A property is a secret by its definition when one is known (an object
// type of a "x:Secret..." kind, or a secret string); without a definition,
// when its name, ASCII-lower-cased, contains "secret", "password", "token"
// or "key".
#pragma once

#include <string_view>

#include "mapping/compiled_schema.h"
#include "platform/json/json.h"

namespace mapping {

inline constexpr std::string_view kHiddenSecret = "****";

bool is_secret_property(std::string_view name, const PropertyDef* definition);

// The value as an issue may show it. Scalars of a secret are hidden; arrays
// and objects of a secret are hidden whole, except secret unions, which keep
// their shape with their "secret" members hidden.
platform::json::Json mask_secret(std::string_view name, const PropertyDef* definition,
                                 const platform::json::Json& value);

// A copy with every member named "secret", at any depth, hidden.
platform::json::Json mask_secret_members(const platform::json::Json& value);

// A copy with every string, number and boolean hidden except the values of
// "@type" members; null and the shape of arrays and objects stay.
platform::json::Json mask_all(const platform::json::Json& value);

}  // namespace mapping
