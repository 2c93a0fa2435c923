#include "migrate/orchestrator/verify/settings_rules.h"

#include "migrate/convert_settings.h"
#include "migrate/settings_context.h"
#include "migrate/settings_names.h"
#include "migrate/stock_spam_tags.h"

namespace migrate::orchestrator::verify::registry {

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
  const SettingsContext* context = settings_context_of(engine.get());
  if (context == nullptr || context->reverse) return nullptr;
  auto rules = std::make_shared<SettingsRules>();
  rules->convert = [engine, context](const std::vector<model::RegistryObject>& objects, model::CategorySet categories)
      -> std::expected<ConvertedSettings, std::string> {
    auto conversion = convert_settings(*context, objects, categories);
    if (!conversion) return std::unexpected(conversion.error().to_string());
    return converted_settings_of(std::move(*conversion));
  };
  rules->default_spam_tags = [engine, context](const std::vector<model::RegistryObject>& source) {
    std::vector<KeyedValue> tags;
    for (auto& tag : missing_stock_spam_tags(*context, source)) tags.push_back(keyed_setting(std::move(tag)));
    return tags;
  };
  rules->target_object_name = [engine, context](std::string_view name) { return target_object_name(*context, name); };
  return rules;
}

}  // namespace migrate::orchestrator::verify::registry
