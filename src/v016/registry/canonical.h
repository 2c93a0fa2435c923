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

#include "generic/registry/canonical_error.h"
#include "platform/json/json_fwd.h"
#include "v016/registry/object.h"

namespace v016::registry {

using generic::registry::CanonicalError;

namespace json {

// Appends to `listing` the dotted paths of the members of `input` that
// `canonical` lacks (null members and elements are skipped; an array is
// paired with an array by position, or with an object by the decimal text
// of the position). `path` is extended and cut back; on return it holds
// what it held on entry.
void missing_fields(const platform::json::Json& input, const platform::json::Json& canonical, std::string& path,
                    std::vector<std::string>& listing);

// "cannot read the <kind> setting of the rollback target: <read error>",
// a fatal error.
CanonicalError rollback_setting_error(ObjectType kind, const ReadError& error);

// In a list of settings records (each with `id`, an optional number;
// `object`, the kind name with or without "x:"; and `value`, the JSON
// value), finds the first record without id whose name is `kind`'s and reads
// it. Nothing when there is none; later records are never looked at.
template <class Records>
std::expected<std::optional<Object>, CanonicalError> find_object(const Records& list, ObjectType kind) {
  const std::string_view name = kind.as_str();
  for (const auto& record : list) {
    if (record.id) continue;
    std::string_view object = record.object;
    if (object != name && !(object.size() == name.size() + 2 && object.starts_with("x:") && object.substr(2) == name))
      continue;
    auto typed = deserialize_object(kind, record.value);
    if (!typed) return std::unexpected(rollback_setting_error(kind, typed.error()));
    return std::optional<Object>(std::move(*typed));
  }
  return std::optional<Object>();
}

}  // namespace json

// Canonicalizes one object held as its kind name ("x:" prefix allowed), its
// id (if any) and its JSON value. Errors:
//   fatal error    "unknown v0.16 registry object <name as given>"
//   account error  "invalid v0.16 data: <name>[/<id>]: not a valid v0.16 object: <read error>"
//   account error  "invalid v0.16 data: <name>[/<id>]: v0.16 does not know the fields <paths>"
std::expected<platform::json::Json, CanonicalError> canonicalize_json(std::string_view object,
                                                                    std::optional<std::uint64_t> id,
                                                                    const platform::json::Json& value);

}  // namespace v016::registry
