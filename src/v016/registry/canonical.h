// The canonical JSON of a version 0.16 settings object: its JSON read into
// the typed object, turned into the generic value and written back. Members
// of the input that the canonical form lacks are refused by path, so no
// setting is lost without a word.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/error.h"
#include "platform/json/json.h"

namespace v016::registry {

namespace json {

// Appends to `listing` the dotted paths of the members of `input` that
// `canonical` lacks (null members and elements are skipped; an array is
// paired with an array by position, or with an object by the decimal text
// of the position). `path` is extended and cut back; on return it holds
// what it held on entry.
void missing_fields(const platform::json::Json& input, const platform::json::Json& canonical, std::string& path,
                    std::vector<std::string>& listing);

}  // namespace json

// Canonicalizes one object held as its kind name ("x:" prefix allowed), its
// id (if any) and its JSON value. Errors:
//   fatal error    "unknown v0.16 registry object <name as given>"
//   account error  "invalid v0.16 data: <name>[/<id>]: not a valid v0.16 object: <read error>"
//   account error  "invalid v0.16 data: <name>[/<id>]: v0.16 does not know the fields <paths>"
std::expected<platform::json::Json, model::Error> canonicalize_json(std::string_view object,
                                                                    std::optional<std::uint64_t> id,
                                                                    const platform::json::Json& value);

}  // namespace v016::registry
