// The point reads behind SourceV016::account_pointers. The pointers carry
// every field: participant identities as a ParticipantIdentities (none when
// absent) and push subscriptions as a std::vector<PushSubscription> (empty
// when absent).
#pragma once

#include <cstdint>
#include <optional>

#include "model/result.h"
#include "source_v016/push_subscription.h"
#include "v016/store/archive.h"
#include "v016/store/store.h"

namespace source_v016 {

// The archived value of a principal property of the account, unpacked;
// none when absent. Store errors as model errors.
model::Result<std::optional<v016::store::Archive>> read_principal_archive(const v016::store::Store& store,
                                                                          uint32_t account_id, uint8_t field);

// A principal property stored as exactly 4 big-endian bytes; none when
// absent, "store.data-corruption" (an account error) for any other length.
model::Result<std::optional<uint32_t>> read_principal_u32(const v016::store::Store& store, uint32_t account_id,
                                                          uint8_t field);

// A principal property stored as exactly 8 big-endian bytes, the same way.
model::Result<std::optional<uint64_t>> read_principal_u64(const v016::store::Store& store, uint32_t account_id,
                                                          uint8_t field);

}  // namespace source_v016
