// The blob a version 0.16 settings object refers to. Archived items and spam
// training samples name a blob of the blob store in their `blobId`; a
// version 0.16 target needs that blob before it may hold the object.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "model/source_types.h"

namespace migrate::settings_conversion {

// The 32-byte hash of the blob an ArchivedItem or SpamTrainingSample object
// (kind name bare or with one leading "x:") refers to, read through the
// version 0.16 registry: the JSON form is read as the typed object of the
// kind and the hash taken from the object's blob id. Nothing for every
// other kind, for a name that is no version 0.16 kind, and for a JSON form
// that does not read (the reader's error is dropped).
std::optional<std::array<uint8_t, 32>> v016_record_blob(const model::RegistryObject& object);

}  // namespace migrate::settings_conversion
