// Unique keys of converted objects: objects whose key is missing or was
// dropped are dropped, duplicates by key are reduced to the object whose
// source identifier sorts first, and duplicate event tracing levels are
// merged into the most verbose level.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "mapping/records.h"
#include "platform/json/json.h"

namespace mapping {

// The property paths ("report/orgName") of a kind's unique key, empty when
// the kind has none.
std::span<const std::string_view> unique_key_properties(std::string_view kind);

// "name \"a\", domainId \"b\"": each key path with the compact JSON at it;
// none without a key or when a path cannot be followed.
std::optional<std::string> unique_key_label(std::string_view kind, const platform::json::Json& value);

// "event {} at level {}" of the object's value before its conversion.
std::string event_level_label(const std::vector<SourceObject>& levels, const ObjectId& id, std::string_view kind);

// "disable" 0, "error" 1, "warn" 2, "info" 3, "debug" 4, "trace" 5, else 0.
int level_rank(std::string_view level);

// The order of source kind (bytewise), then identifier.
bool compare_by_source_key(const ConvertedObject& a, const ConvertedObject& b);

// Drops, reduces and merges the outcome's objects by unique key; `levels`
// are the tracing level objects as they were read.
void apply_unique_keys(Outcome& outcome, const std::vector<SourceObject>& levels);

}  // namespace mapping
