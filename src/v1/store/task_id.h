// Resolution of a task id against a key's account and document ids.
#pragma once

#include <cstdint>

#include "v1/store/value_class.h"

namespace v1::store {

// Explicit: the id itself. Document: (account << 32) | document. Hashed: the
// SplitMix64 finalizer over the seed mixed with that pair, kept to 62 bits
// with the top bits 10.
uint64_t resolve_task_id(const TaskId& id, uint32_t account_id, uint32_t document_id);

}  // namespace v1::store
