// The settings conversion as the orchestrator sees it. The conversion reads
// both versions' registries and the mapping engine; the orchestrator links
// neither, and reaches the conversion through this interface. The commands
// that wire a run hand the orchestrator the run's mapping engine handle as
// an object implementing it (the settings conversion's SettingsEngine), and
// the settings copy, its blob check, the final run's stock spam tags and the
// settings verification recover it with `settings_converter_of`.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mapping/engine.h"
#include "migrate/orchestrator/settings_conversion_error.h"
#include "model/category.h"
#include "model/report_item.h"
#include "model/source_types.h"
#include "platform/json/json.h"

namespace migrate::orchestrator {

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

class SettingsConverter : public mapping::Engine {
 public:
  // Set in a rollback: the conversion runs from version 1 to version 0.16.
  virtual bool reverse() const = 0;

  // The selected objects of `objects` (a kind is selected when its
  // category's bit is set in `categories`) converted for the target at the
  // current wall-clock time.
  virtual std::expected<SettingsConversion, SettingsConversionError> convert(
      const std::vector<model::RegistryObject>& objects, model::CategorySet categories) const = 0;

  // The kind name as the target registry knows it.
  virtual std::string target_object_name(std::string_view name) const = 0;

  // The objects a target-side object refers to, sorted, without repeats.
  virtual std::vector<model::RegistryRef> target_references(const model::RegistryObject& object) const = 0;

  // The stock spam filter tags (kind SpamTag) the source's objects lack.
  virtual std::vector<model::RegistryObject> missing_stock_spam_tags(
      const std::vector<model::RegistryObject>& source) const = 0;

  // Whether the target kind (spelled as the target names it) keeps a
  // registry id counter.
  virtual bool keeps_id_counter(std::string_view target_kind) const = 0;

  // The hash of the blob a converted object refers to, read in the target
  // version's registry; none for objects that name no blob.
  virtual std::optional<std::array<uint8_t, 32>> blob_reference(const model::RegistryObject& object) const = 0;

  // The canonical form of a converted object in the target's registry (its
  // kind's reader and writer), or the reason there is none.
  virtual std::expected<platform::json::Json, std::string> canonical_form(
      const model::RegistryObject& object) const = 0;
};

// The converter a run's engine handle is; none when the handle is absent or
// is no converter.
inline const SettingsConverter* settings_converter_of(const mapping::Engine* engine) {
  return dynamic_cast<const SettingsConverter*>(engine);
}

}  // namespace migrate::orchestrator
