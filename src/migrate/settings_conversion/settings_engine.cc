// The settings conversion as the orchestrator's SettingsConverter.
#include "migrate/settings_conversion/settings_context.h"

#include "migrate/settings_conversion/blob_objects.h"
#include "migrate/settings_conversion/convert_settings.h"
#include "migrate/settings_conversion/settings_names.h"
#include "migrate/settings_conversion/stock_spam_tags.h"
#include "v016/registry/object_type.h"
#include "v1/registry/canonical.h"
#include "v1/registry/object_type.h"

namespace migrate::settings_conversion {

namespace {

// The flag of the kinds that keep a registry id counter.
constexpr unsigned kIdCounterFlag = 0x02;

}  // namespace

std::expected<SettingsConversion, orchestrator::SettingsConversionError> SettingsEngine::convert(
    const std::vector<model::RegistryObject>& objects, model::CategorySet categories) const {
  return convert_settings(context_, objects, categories);
}

std::string SettingsEngine::target_object_name(std::string_view name) const {
  return settings_conversion::target_object_name(context_, name);
}

std::vector<model::RegistryRef> SettingsEngine::target_references(const model::RegistryObject& object) const {
  return object_references(context_, true, object);
}

std::vector<model::RegistryObject> SettingsEngine::missing_stock_spam_tags(
    const std::vector<model::RegistryObject>& source) const {
  return settings_conversion::missing_stock_spam_tags(context_, source);
}

bool SettingsEngine::keeps_id_counter(std::string_view target_kind) const {
  if (context_.reverse) {
    const auto type = v016::registry::ObjectType::parse(bare_kind_name(target_kind));
    return type && (type->flags() & kIdCounterFlag) != 0;
  }
  const auto type = v1::registry::ObjectType::parse_prefixed(target_kind);
  return type && type->has_flag(kIdCounterFlag);
}

std::optional<std::array<uint8_t, 32>> SettingsEngine::blob_reference(const model::RegistryObject& object) const {
  return settings_conversion::blob_reference(object, context_.reverse);
}

// Only the forward conversion's objects are compared in canonical form (the
// verification of a rollback's settings does not run).
std::expected<platform::json::Json, std::string> SettingsEngine::canonical_form(
    const model::RegistryObject& object) const {
  if (context_.reverse) return std::unexpected("the canonical form of version 0.16 settings objects is not yet available");
  return v1_canonical_form(object);
}

std::expected<platform::json::Json, std::string> v1_canonical_form(const model::RegistryObject& object) {
  auto record = v1::registry::json::canonicalize_object(v1::registry::json::Record{object.kind, object.id, object.body});
  if (!record) return std::unexpected(record.error().message());
  return std::move(record->body);
}

}  // namespace migrate::settings_conversion
