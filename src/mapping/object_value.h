// The conversion of one object value, top-level or nested, by the source
// schema and the rules of the direction: the variant rules of a union, then
// per object schema the changed-defaults policy, the object-level named
// transforms, the sanitising of received reports, the property rules and
// the assembly of the converted map.
#pragma once

#include <string_view>

#include "mapping/records.h"
#include "platform/json/json.h"

namespace mapping {

// Converts `value` of the source definition `schema` in place; true when it
// must be dropped.
bool convert_object_value(ConversionState& state, std::string_view schema, platform::json::Json& value);

// Converts an object map of the object schema `schema` in place; true when
// the whole object must be dropped.
bool convert_object_properties(ConversionState& state, std::string_view schema, platform::json::Json& map);

// Equality of a stored value and a default: numbers by numeric value,
// expressions in their canonical form, else JSON equality.
bool default_equal(const platform::json::Json& a, const platform::json::Json& b, bool expression);

}  // namespace mapping
