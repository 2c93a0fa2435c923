// The conversion side of the settings verification for a forward run: the
// settings conversion of the run (the one the settings copy converts with),
// the stock spam tags the source lacks, the target's object names, the
// canonical form of the target's objects and the blobs they name, as
// SettingsRules.
#pragma once

#include <memory>

#include "mapping/engine.h"
#include "migrate/orchestrator/verify/settings.h"

namespace migrate::orchestrator::verify {

// The rules over the settings converter `engine` is (settings_converter.h);
// none when it is none or is set up for a
// rollback, so the verification then fails rather than compare anything.
// The rules keep the engine alive.
std::shared_ptr<const SettingsRules> settings_rules_of(std::shared_ptr<const mapping::Engine> engine);

}  // namespace migrate::orchestrator::verify
