// The context of a settings conversion and its result. A command driver
// builds the context once (the loaded mapping engine, the operator's answers,
// the conversion options and the direction) and every step that converts,
// names or orders settings objects reads it.
//
// The run context of the orchestrator holds the mapping engine only as the
// opaque handle `mapping::Engine`; the forward drivers hand it a
// `SettingsEngine`, which carries the whole settings context, so the steps
// recover it with `settings_context_of`.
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
#include "model/report_item.h"
#include "model/source_types.h"
#include "platform/json/json.h"

namespace migrate {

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

// One converted object: the key of the source object it comes from, the key
// it is written under and its value.
struct ConvertedSetting {
  model::RegistryRef source_key;
  model::RegistryRef target_key;
  platform::json::Json value;
};

struct SettingsConversion {
  std::vector<ConvertedSetting> objects;
  // Complete values written after every object (objects first written
  // without some references), by target key.
  std::vector<model::RegistryObject> deferred;
  // Second values to try when the target refuses an object's value (the
  // restore of a rollback supplies them; forward the list stays empty).
  std::vector<model::RegistryObject> fallbacks;
  // Source objects that produce no target object.
  std::vector<model::RegistryRef> dropped;
  std::vector<model::ReportItem> report;
};

// The mapping engine handle of a run that carries the settings context.
class SettingsEngine final : public mapping::Engine {
 public:
  explicit SettingsEngine(SettingsContext context) : context_(std::move(context)) {}
  const SettingsContext& context() const { return context_; }

 private:
  SettingsContext context_;
};

// The settings context of a run's engine handle; none when the handle is
// absent or carries none.
const SettingsContext* settings_context_of(const mapping::Engine* engine);

}  // namespace migrate
