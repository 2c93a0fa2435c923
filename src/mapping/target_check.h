// The check of a converted value against the target schema: everything the
// target version (and edition) cannot store is removed, numbers are clamped
// into their bounds, object lists that lost entries are renumbered, and each
// change is an issue at its property path. Two flags tell the caller that
// something was dropped only because the target is the open source edition,
// and that a top-level store definition lost its back end for that reason.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mapping/compiled_schema.h"
#include "mapping/issue.h"
#include "mapping/path.h"
#include "mapping/records.h"
#include "platform/json/json.h"

namespace mapping {

class LoadedEngine;

// The state of checking one object. REQUIRES: `context` and `issues` outlive it.
struct CheckState {
  Path path;
  const ConvertContext* context = nullptr;
  std::vector<Issue>* issues = nullptr;
  ObjectRef object;
  bool enterprise_only = false;
  bool stop = false;
  bool in_secret = false;
};

// Checks `value` as a value of the target definition `name` in place; true
// when the caller must remove it altogether (the reason is already reported).
bool check_target_object(CheckState& state, std::string_view name, platform::json::Json& value);

// The same for a value of a property type.
bool check_target_value(CheckState& state, const ValueType& type, platform::json::Json& value);

// Removes (and reports) every member of `object` whose key is not a value of
// the target enumeration `name`.
void check_enum_members(CheckState& state, std::string_view name, platform::json::Json& object);

// Gives the numbered entries of an object list the keys "0", "1", ... in the
// order of their numbers; other keys stay.
void renumber_object_list(platform::json::Json& object);

// A dropped issue at the walk's place (joined with `property` when given);
// inside a secret the old value is hidden whole.
void report_check_drop(CheckState& state, std::optional<std::string_view> property, DropReason reason,
                       std::optional<platform::json::Json> old_value);

// The first variant of `definition` called `name`; none for a single schema.
const VariantDef* find_variant(const SchemaDef& definition, std::string_view name);

// The member names of a JSON object other than "@type", in key order.
std::vector<std::string> member_names_except_type(const platform::json::Json& object);

// The text of the first issue `value` raises as a version 1 object of
// `kind`, or none when it raises none.
std::optional<std::string> validate_object_json(const LoadedEngine& engine, std::string_view kind,
                                                const platform::json::Json& value);

}  // namespace mapping
