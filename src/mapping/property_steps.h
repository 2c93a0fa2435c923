// The named transforms that act on one property while the object's
// properties are converted: the search field filter (both directions), the
// web application bundle location, the global encrypt-on-append switch, the
// e-mail compression copied to the file storage, and the expressions that
// use variables version 1 no longer offers (expression.h).
#pragma once

#include <string>

#include "mapping/compiled_schema.h"
#include "mapping/records.h"
#include "mapping/rule_set.h"
#include "mapping/value_walk.h"
#include "platform/json/json.h"

namespace mapping {

// The release location of the official web application bundles.
inline constexpr std::string_view kDezevReleasePrefix = "https://github.com/tarnwick/dezev/releases/";

// Runs the step of `t` for the property `name`; the step writes the output
// itself (or leaves the property out). Other transforms write the value
// unchanged.
Verdict run_property_step(Transform t, ConversionState& state, const std::string& name, const ValueType& type,
                          platform::json::Json value, platform::json::Json& output);

Verdict search_fields_filter(ConversionState& state, const std::string& name, const ValueType& type,
                             platform::json::Json value, platform::json::Json& output);
Verdict search_fields_restore(ConversionState& state, const std::string& name, const ValueType& type,
                              platform::json::Json value, platform::json::Json& output);
Verdict dezev_bundle(ConversionState& state, const std::string& name, const ValueType& type,
                     platform::json::Json value, platform::json::Json& output);
Verdict email_encrypt_on_append(ConversionState& state, const std::string& name, const ValueType& type,
                                platform::json::Json value, platform::json::Json& output);
Verdict email_compression(ConversionState& state, const std::string& name, const ValueType& type,
                          platform::json::Json value, platform::json::Json& output);

}  // namespace mapping
