// Planning the order in which settings objects are written: an object comes
// after the objects it refers to, and references that form a cycle are
// first written without the reference and completed by a deferred update.
// Also which object kinds of a set refer to none of the set's kinds.
#pragma once

#include <map>
#include <set>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "mapping/compiled_schema.h"
#include "migrate/settings_conversion/settings_context.h"
#include "model/source_types.h"

namespace migrate::settings_conversion {

// For each object kind of `schema`, the bare names (without "x:") of the
// kinds its properties refer to, through nested structures and variants.
std::map<std::string, std::set<std::string>> build_type_references(const mapping::CompiledSchema& schema);

struct WritePlan {
  // The update content of each object whose reference cycle was split: the
  // properties written later.
  std::vector<std::pair<model::RegistryRef, platform::json::Json>> deferred;
  // Every input key once in write order, then the repeated keys in input
  // order.
  std::vector<model::RegistryRef> order;
};

// The write order of `objects` (target-side objects) by the target schema.
WritePlan plan_deferred_updates(const SettingsContext& context, std::vector<model::RegistryObject> objects);

// The kind names of `objects` (spelled as given) whose target schema
// references include none of the set's kinds; a kind the schema does not
// know is never ready.
std::unordered_set<std::string> ready_types(const SettingsContext& context,
                                            const std::vector<model::RegistryObject>& objects);

}  // namespace migrate::settings_conversion
