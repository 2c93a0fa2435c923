// The report item of a settings object whose converted form differs from
// the target's, as the settings verification records it.
#pragma once

#include <string>

#include "model/report_item.h"
#include "state/registry.h"

namespace migrate::prepare {

// Severity verify, category mismatch, the object named by the key's kind
// and id, `message`, no explanation.
model::ReportItem settings_mismatch_item(const state::RegistryKey& key, std::string message);

}  // namespace migrate::prepare
