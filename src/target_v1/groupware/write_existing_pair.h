// The stored version of a calendar event, contact card or notification: its
// record (property field 50) and one more value of the same document, read
// only when the record is there.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include "model/collection.h"
#include "model/result.h"
#include "target_v1/write_context.h"
#include "v1/store/archive.h"

namespace target_v1::groupware {

struct ExistingPair {
  v1::store::Archive record;
  std::optional<v1::store::Archive> second;
};

// Nothing when `existing` is 0 (no read) or no record is stored.
model::Result<std::optional<ExistingPair>> read_existing_pair(const writer::WriteContext& context,
                                                              model::Collection collection, uint32_t document_id,
                                                              uint8_t property);

}  // namespace target_v1::groupware
