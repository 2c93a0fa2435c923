#include "migrate/settings_conversion/write_order.h"

#include <functional>

#include "mapping/records.h"
#include "mapping/references.h"
#include "migrate/settings_conversion/settings_names.h"

namespace migrate::settings_conversion {

namespace {

// Adds the kinds `type` refers to; `seen` keeps each structure visited once.
void add_type_references(const mapping::CompiledSchema& schema, const mapping::ValueType& type,
                         std::set<std::string>& out, std::set<std::string>& seen);

void add_schema_references(const mapping::CompiledSchema& schema, const std::string& name, std::set<std::string>& out,
                           std::set<std::string>& seen) {
  if (!seen.insert(name).second) return;
  auto add_fields = [&](const std::string& fields_name) {
    if (const auto* fields = schema.fields(fields_name))
      for (const auto& [property, definition] : fields->properties) add_type_references(schema, definition.type, out, seen);
  };
  if (const auto* def = schema.schema(name)) {
    if (def->single) add_fields(*def->single);
    for (const auto& variant : def->variants)
      if (variant.schema_name) add_fields(*variant.schema_name);
  } else {
    add_fields(name);
  }
}

void add_type_references(const mapping::CompiledSchema& schema, const mapping::ValueType& type,
                         std::set<std::string>& out, std::set<std::string>& seen) {
  switch (type.kind) {
    case mapping::ValueType::Kind::object_id: {
      std::string kind = type.name;
      const auto* object = schema.object(kind);
      if (object && object->kind == mapping::ObjectKind::view && object->object_name) kind = *object->object_name;
      out.insert(std::string(bare_kind_name(kind)));
      break;
    }
    case mapping::ValueType::Kind::object:
    case mapping::ValueType::Kind::object_list: add_schema_references(schema, type.name, out, seen); break;
    case mapping::ValueType::Kind::set:
    case mapping::ValueType::Kind::map:
      for (const auto& inner : type.inner) add_type_references(schema, inner, out, seen);
      break;
    default: break;
  }
}

mapping::ObjectId plan_id_of(const std::optional<uint64_t>& id) {
  return id ? mapping::ObjectId::numeric(*id) : mapping::ObjectId::singleton();
}

}  // namespace

std::map<std::string, std::set<std::string>> build_type_references(const mapping::CompiledSchema& schema) {
  std::map<std::string, std::set<std::string>> out;
  for (const auto& [name, object] : schema.objects()) {
    if (object.kind == mapping::ObjectKind::view) continue;
    std::set<std::string> seen;
    auto& refs = out[std::string(bare_kind_name(name))];
    add_schema_references(schema, name, refs, seen);
  }
  return out;
}

WritePlan plan_deferred_updates(const SettingsContext& context, std::vector<model::RegistryObject> objects) {
  std::map<mapping::ObjectRef, model::RegistryRef> seen;
  std::vector<model::RegistryRef> repeats;
  std::vector<mapping::ConvertedObject> input;
  for (auto& object : objects) {
    const mapping::ObjectRef key = mapping::schema_name(object.kind, plan_id_of(object.id));
    if (seen.contains(key)) {
      repeats.push_back({object.kind, object.id});
      continue;
    }
    seen.emplace(key, model::RegistryRef{object.kind, object.id});
    input.push_back({key.id, key.kind, key.id, key.kind, std::move(object.body)});
  }
  // The target edition the run converts for (the operator's answer picks the
  // open source or the enterprise schema forward); its schema's references
  // decide the order, as they decided the conversion's.
  const mapping::ConvertContext target =
      mapping::target_edition(*context.engine, context.reverse, context.answers, context.options);
  mapping::Outcome ordered = mapping::order_for_writing(*target.target_schema, std::move(input));
  WritePlan plan;
  for (auto& update : ordered.deferred) {
    const auto it = seen.find(mapping::schema_name(update.target_kind, update.target_id));
    if (it != seen.end()) plan.deferred.emplace_back(it->second, std::move(update.update));
  }
  for (const auto& object : ordered.objects) {
    const auto it = seen.find(mapping::schema_name(object.target_kind, object.target_id));
    if (it == seen.end()) continue;
    plan.order.push_back(it->second);
    seen.erase(it);
  }
  for (auto& key : repeats) plan.order.push_back(std::move(key));
  return plan;
}

std::unordered_set<std::string> ready_types(const SettingsContext& context,
                                            const std::vector<model::RegistryObject>& objects) {
  std::unordered_set<std::string> names;
  std::unordered_set<std::string> bare;
  for (const auto& object : objects) {
    names.insert(object.kind);
    bare.insert(std::string(bare_kind_name(object.kind)));
  }
  std::unordered_set<std::string> out;
  if (context.type_references.empty()) return out;
  for (const auto& name : names) {
    const auto refs = context.type_references.find(std::string(bare_kind_name(name)));
    if (refs == context.type_references.end()) continue;
    bool ready = true;
    for (const auto& referenced : refs->second)
      if (bare.contains(referenced)) ready = false;
    if (ready) out.insert(name);
  }
  return out;
}

}  // namespace migrate::settings_conversion
