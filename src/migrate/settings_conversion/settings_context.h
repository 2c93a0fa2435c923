// The context of a settings conversion and its result. A command driver
// builds the context once (the loaded mapping engine, the operator's answers,
// the conversion options and the direction) and every step that converts,
// names or orders settings objects reads it.
//
// The run context of the orchestrator holds the mapping engine only as the
// opaque handle `mapping::Engine`; the command drivers hand it a
// `SettingsEngine`, which carries the whole settings context and is the
// orchestrator's `SettingsConverter`: the orchestrator's steps call the
// conversion through that interface.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <optional>
#include <string>
#include <vector>

#include "mapping/engine.h"
#include "mapping/loaded_engine.h"
#include "mapping/records.h"
#include "migrate/orchestrator/settings_converter.h"
#include "model/report_item.h"
#include "model/source_types.h"
#include "platform/json/json.h"

namespace migrate::settings_conversion {

struct SettingsContext {
  std::shared_ptr<const mapping::LoadedEngine> engine;
  mapping::Answers answers;
  mapping::ConvertOptions options;
  // Set in a rollback: the conversion runs from version 1 to version 0.16.
  bool reverse = false;
  // For each kind of the target schema, the bare names of the kinds its
  // properties refer to (build_type_references).
  std::map<std::string, std::set<std::string>> type_references;

  // The forward context, with the references of the version 1 schema.
  static SettingsContext new_forward(std::shared_ptr<const mapping::LoadedEngine> engine, mapping::Answers answers,
                                     mapping::ConvertOptions options);
};

using orchestrator::ConvertedSetting;
using orchestrator::SettingsConversion;

// The mapping engine handle of a run that carries the settings context.
class SettingsEngine final : public orchestrator::SettingsConverter {
 public:
  explicit SettingsEngine(SettingsContext context) : context_(std::move(context)) {}
  const SettingsContext& context() const { return context_; }

  bool reverse() const override { return context_.reverse; }
  std::expected<SettingsConversion, orchestrator::SettingsConversionError> convert(
      const std::vector<model::RegistryObject>& objects, model::CategorySet categories) const override;
  std::string target_object_name(std::string_view name) const override;
  std::vector<model::RegistryRef> target_references(const model::RegistryObject& object) const override;
  std::vector<model::RegistryObject> missing_stock_spam_tags(
      const std::vector<model::RegistryObject>& source) const override;
  bool keeps_id_counter(std::string_view target_kind) const override;
  std::optional<std::array<uint8_t, 32>> blob_reference(const model::RegistryObject& object) const override;
  std::expected<platform::json::Json, std::string> canonical_form(const model::RegistryObject& object) const override;

 private:
  SettingsContext context_;
};

// The version 1 canonical form of a settings object (its kind's reader and
// writer), or the reason there is none.
std::expected<platform::json::Json, std::string> v1_canonical_form(const model::RegistryObject& object);

}  // namespace migrate::settings_conversion
