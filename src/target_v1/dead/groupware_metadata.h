// The dead-property store step: what a groupware writer does with the plan
// of the dead-property conversion (dead_properties.h) for one document.
//
//   Unchanged, or Delete without a stored container: nothing
//   Store:  the new container as `container check:u32be 0xA0`
//   Delete: the stored container removed
// Both select the plan's account, the collection and the document, assert
// that a stored container still has the check value read with it, and move
// the account's (and tenant's) used quota by the change of stored size.
// The batch's account, collection and document selections are put back.
#pragma once

#include <cstdint>

#include "model/result.h"
#include "target_v1/dead/dead_properties.h"
#include "v1/store/write_batch.h"

namespace target_v1::dead {

model::Result<void> apply_update(const MetadataPlan& plan, v1::store::WriteBatch& batch, uint32_t document_id);

}  // namespace target_v1::dead
