// What the settings copy hands to the writing of objects with a blob
// reference: the converted ArchivedItem and SpamTrainingSample objects it
// did not write, their prepared rows and the keys whose reports stay quiet.
#pragma once

#include <vector>

#include "migrate/orchestrator/settings_copy/registry_keys.h"
#include "model/source_types.h"
#include "state/registry.h"

namespace migrate::orchestrator::settings_copy {

struct BlobObjects {
  // In write order.
  std::vector<model::RegistryObject> objects;
  // Their rows as prepared (status ok).
  std::vector<state::RegistryUpsert> rows;
  // Keys of objects written again only because their last write failed: the
  // notes of the blob check and of the writes about them are not recorded
  // again, their failures are (so the run that leaves them not copied does
  // not end "ok").
  KeySet quiet;
};

}  // namespace migrate::orchestrator::settings_copy
