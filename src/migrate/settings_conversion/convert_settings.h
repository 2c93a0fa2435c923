// The settings conversion of a run: turns the source's settings objects into
// the objects to write into the target through the mapping engine, and says
// for every object that is left out, changed or cannot be handled why, as
// report items. Selection by data category, expired objects, kinds version 1
// never stores and tasks that cannot be copied are decided here; what each
// object becomes is the engine's business.
//
// Pure: it reads the context and the objects and returns a value.
#pragma once

#include <cstdint>
#include <expected>
#include <vector>

#include "migrate/orchestrator/settings_conversion_error.h"
#include "migrate/settings_conversion/settings_context.h"
#include "model/category.h"
#include "model/source_types.h"

namespace migrate::settings_conversion {

// Converts the selected objects of `objects` (a kind is selected when its
// category's bit is set in `categories`) at the time `now_seconds` (seconds
// since the Unix epoch; expiry is decided against it). Fails with
// Incomplete when the answers leave questions open or an error issue
// stands, and with Failed "{} has no registry id", "{} has no registry id
// in the source" or "deferred update for {} has no object".
std::expected<SettingsConversion, orchestrator::SettingsConversionError> convert_settings(
    const SettingsContext& context, const std::vector<model::RegistryObject>& objects, model::CategorySet categories,
    int64_t now_seconds);

// The same at the current wall-clock time.
std::expected<SettingsConversion, orchestrator::SettingsConversionError> convert_settings(
    const SettingsContext& context, const std::vector<model::RegistryObject>& objects, model::CategorySet categories);

}  // namespace migrate::settings_conversion
