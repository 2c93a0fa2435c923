#include "migrate/orchestrator/verify/settings_rules.h"

#include "migrate/orchestrator/settings_converter.h"

namespace migrate::orchestrator::verify {

namespace {

KeyedValue keyed_setting(model::RegistryObject object) {
  return KeyedValue{ObjectKey{std::move(object.kind), object.id}, std::move(object.body)};
}

// The conversion's outcome in the verification's terms: the converted
// objects, then the complete values written after them (which replace the
// first values of the same keys), the fallback forms and the dropped keys.
ConvertedSettings converted_settings_of(SettingsConversion conversion) {
  ConvertedSettings out;
  out.converted.reserve(conversion.objects.size() + conversion.deferred.size());
  for (auto& object : conversion.objects) {
    out.converted.push_back(
        KeyedValue{ObjectKey{std::move(object.target_key.kind), object.target_key.id}, std::move(object.value)});
  }
  for (auto& object : conversion.deferred) out.converted.push_back(keyed_setting(std::move(object)));
  for (auto& object : conversion.fallbacks) out.fallback_forms.push_back(keyed_setting(std::move(object)));
  for (auto& key : conversion.dropped) out.dropped.push_back(ObjectKey{std::move(key.kind), key.id});
  return out;
}

}  // namespace

std::shared_ptr<const SettingsRules> settings_rules_of(std::shared_ptr<const mapping::Engine> engine) {
  const SettingsConverter* converter = settings_converter_of(engine.get());
  if (converter == nullptr || converter->reverse()) return nullptr;
  auto rules = std::make_shared<SettingsRules>();
  rules->convert = [engine, converter](const std::vector<model::RegistryObject>& objects,
                                       model::CategorySet categories) -> std::expected<ConvertedSettings, std::string> {
    auto conversion = converter->convert(objects, categories);
    if (!conversion) return std::unexpected(conversion.error().to_string());
    return converted_settings_of(std::move(*conversion));
  };
  rules->default_spam_tags = [engine, converter](const std::vector<model::RegistryObject>& source) {
    std::vector<KeyedValue> tags;
    for (auto& tag : converter->missing_stock_spam_tags(source)) tags.push_back(keyed_setting(std::move(tag)));
    return tags;
  };
  rules->target_object_name = [engine, converter](std::string_view name) {
    return converter->target_object_name(name);
  };
  rules->canonicalize = [engine, converter](const ObjectKey& key, const platform::json::Json& value) {
    return converter->canonical_form(model::RegistryObject{key.name, key.id, value});
  };
  rules->blob_reference = [engine, converter](const model::RegistryObject& object) -> std::optional<model::BlobHash> {
    return converter->blob_reference(object);
  };
  return rules;
}

}  // namespace migrate::orchestrator::verify
