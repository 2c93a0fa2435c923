#include "migrate/prepare/settings_mismatch.h"

namespace migrate::prepare {

model::ReportItem settings_mismatch_item(const state::RegistryKey& key, std::string message) {
  model::ReportItem item;
  item.severity = model::Severity::Verify;
  item.category = model::ReportCategory::Mismatch;
  item.object = model::ReportObject::named(key.object, key.id);
  item.message = std::move(message);
  return item;
}

}  // namespace migrate::prepare
