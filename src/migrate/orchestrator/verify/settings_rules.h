// The conversion side of the settings verification for a forward run: the
// settings conversion of the run's settings context (the one the settings
// copy converts with), the stock spam tags the source lacks and the target's
// object names, as SettingsRules.
#pragma once

#include <memory>

#include "mapping/engine.h"
#include "migrate/orchestrator/verify/settings.h"

namespace migrate::orchestrator::verify::registry {

// The rules over the settings context `engine` carries (a
// migrate::SettingsEngine); none when it carries none or is set up for a
// rollback, so the verification then fails rather than compare anything.
// The rules keep the engine alive.
std::shared_ptr<const SettingsRules> settings_rules_of(std::shared_ptr<const mapping::Engine> engine);

}  // namespace migrate::orchestrator::verify::registry
