// The settings objects that refer to a blob. An ArchivedItem or a
// SpamTrainingSample names a blob of the blob store; the settings copy
// writes such an object only once its blob is known to exist, so it sets
// these objects apart from the others it writes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "model/source_types.h"

namespace migrate::settings_conversion {

// The hash of the blob a converted object refers to, read in the target
// version's registry: version 1 forward, version 0.16 in a rollback
// (`reverse`). Only ArchivedItem and SpamTrainingSample objects (an "x:"
// prefix ignored) whose JSON form reads as an object of that kind have one.
std::optional<std::array<uint8_t, 32>> blob_reference(const model::RegistryObject& object, bool reverse);

// Splits converted objects (the target version's JSON forms) into those
// that refer to a blob and all others, keeping their order in both lists.
// A candidate whose JSON form does not read goes with the others.
std::pair<std::vector<model::RegistryObject>, std::vector<model::RegistryObject>> split_blob_objects(
    std::vector<model::RegistryObject> objects, bool reverse);

}  // namespace migrate::settings_conversion
