#include "migrate/orchestrator/settings_conversion_error.h"

namespace migrate::orchestrator {

SettingsConversionError SettingsConversionError::failed(std::string message) {
  SettingsConversionError e;
  e.texts_.push_back(std::move(message));
  return e;
}

SettingsConversionError SettingsConversionError::incomplete(std::vector<std::string> entries) {
  SettingsConversionError e;
  e.incomplete_ = true;
  e.texts_ = std::move(entries);
  return e;
}

std::string SettingsConversionError::to_string() const {
  if (!incomplete_) return "settings conversion failed: " + texts_.front();
  std::string out = "settings conversion is incomplete; run prepare:";
  for (const auto& entry : texts_) out += "\n  " + entry;
  return out;
}

}  // namespace migrate::orchestrator
