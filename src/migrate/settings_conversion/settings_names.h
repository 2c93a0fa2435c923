// Naming of settings (registry) objects across the two sides of a settings
// conversion: the target's name of a kind, the registry key of an engine
// key and the objects a settings object refers to. Names may carry the
// schema prefix "x:"; every function removes it where it compares names.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mapping/object_id.h"
#include "migrate/settings_conversion/settings_context.h"
#include "model/source_types.h"

namespace migrate::settings_conversion {

// The kind name as the target registry knows it: forward the version 1 name
// with "x:", in a rollback the version 0.16 name without it.
std::string target_object_name(const SettingsContext& context, std::string_view name);

// The registry key of an engine key: the singleton and numeric forms keep
// their name and id; a key by text or by value has none.
std::optional<model::RegistryRef> registry_key(const mapping::ObjectRef& key);

// The objects `object` refers to, read by the version 0.16 schema when
// `target_side` XOR `reverse` is false, else by the version 1 schema; sorted by
// kind name (bytewise), then id, without repeats. Version 0.16 names are
// bare, version 1 names keep "x:".
std::vector<model::RegistryRef> object_references(const SettingsContext& context, bool target_side,
                                                  const model::RegistryObject& object);

// The kind name without one leading "x:".
std::string_view bare_kind_name(std::string_view name);

// "{kind}/{id}" with the id in decimal, or the kind alone for a singleton.
std::string registry_key_text(const model::RegistryRef& key);

}  // namespace migrate::settings_conversion
