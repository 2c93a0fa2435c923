#include "migrate/settings_conversion/settings_names.h"

#include <algorithm>

#include "mapping/references.h"

namespace migrate::settings_conversion {

std::string_view bare_kind_name(std::string_view name) {
  if (name.size() >= 2 && name.starts_with("x:")) name.remove_prefix(2);
  return name;
}

std::string registry_key_text(const model::RegistryRef& key) {
  return key.id ? key.kind + "/" + std::to_string(*key.id) : key.kind;
}

std::string target_object_name(const SettingsContext& context, std::string_view name) {
  std::string mapped = context.engine->map_object_name(context.reverse, name);
  if (!context.reverse) return mapped;
  return std::string(bare_kind_name(mapped));
}

std::optional<model::RegistryRef> registry_key(const mapping::ObjectRef& key) {
  if (key.id.is_singleton()) return model::RegistryRef{key.kind, std::nullopt};
  if (const auto id = key.id.number()) return model::RegistryRef{key.kind, *id};
  return std::nullopt;
}

std::vector<model::RegistryRef> object_references(const SettingsContext& context, bool target_side,
                                                  const model::RegistryObject& object) {
  const bool v1_side = target_side != context.reverse;
  const auto& schema = v1_side ? context.engine->target_schema() : context.engine->source_schema();
  std::string name = object.kind.starts_with("x:") ? object.kind : "x:" + object.kind;
  std::vector<mapping::ReferencePair> pairs;
  mapping::collect_object_references(schema, name, object.body, pairs);
  std::sort(pairs.begin(), pairs.end());
  pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
  std::vector<model::RegistryRef> out;
  out.reserve(pairs.size());
  for (auto& [kind, id] : pairs) {
    std::string shown = v1_side ? (kind.starts_with("x:") ? kind : "x:" + kind) : std::string(bare_kind_name(kind));
    out.push_back({std::move(shown), id});
  }
  return out;
}

}  // namespace migrate::settings_conversion
