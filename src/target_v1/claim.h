// The claim that ties a version 1 target to the state directory that
// created it. Two raw keys in subspace 'u', values stored as they are:
//
//   00        schema version   u32 big-endian (4 bytes), written once
//   00 FF     claim identity   16 bytes, written by the first run, never changed
//   00 FE     claim generation 16 bytes, advanced by every run
//
// A value of another length than 16 is malformed: an identity never matches,
// a generation is an error. The generation moves by compare-and-swap: an
// assertion on the stored value (XXH3-64 of the expected generation, or
// absence) and the set, committed in one transaction, so of two state
// directories racing on one target at most one swap succeeds.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "model/result.h"
#include "v1/store/store.h"

namespace target_v1::claim {

using Identity = std::array<uint8_t, 16>;
using Generation = std::array<uint8_t, 16>;

// The schema version this build writes.
inline constexpr uint32_t kSchemaVersion = 7;

// What a state directory brings to the target when a command opens it.
struct TargetClaim {
  // Set when the identity existed before this command started.
  bool expect_claim = false;
  Identity id{};
};

// The raw key 00 in subspace 'u'.
v1::store::RawKey schema_version_key();
// The key bytes 00 FF and 00 FE, without their subspace 'u'.
v1::store::Bytes identity_key();
v1::store::Bytes generation_key();

// The stored bytes of a raw key of subspace 'u', or nothing when absent.
model::Result<std::optional<v1::store::Bytes>> read_key(const v1::store::Store& store, v1::store::ByteView key);

// The stored generation; fatal "the v1 target holds a malformed claim
// generation" for a value that is not 16 bytes long.
model::Result<std::optional<Generation>> read_generation(const v1::store::Store& store);

// Success when the stored identity is `claim.id`. Without a stored identity:
// success when `expect_claim` is clear or the store is empty; otherwise the
// fatal refusal naming the --state to use.
model::Result<void> check(const v1::store::Store& store, const TargetClaim& claim);

// Adds the set of the identity record to `batch` (nothing when `identity`
// is unset); counts its key size plus 16 bytes and one operation.
void write_identity(const std::optional<Identity>& identity, v1::store::WriteBatch& batch);

// Advances the stored generation from `recorded` (the generation the state
// database recorded last; none before the first) to `fresh`. True when the
// store now holds `fresh` (also when an earlier attempt already swapped it);
// false when another state directory moved it. A swap whose assertion fails
// while the stored value still equals `recorded` is a transient error: its
// outcome is unknown and the caller retries with the same generation.
model::Result<bool> advance_generation(const v1::store::Store& store, const std::optional<Generation>& recorded,
                                       const Generation& fresh);

// The fatal refusals of the claim check.
model::Error other_state_directory_error();
model::Error unclaimed_data_error();

}  // namespace target_v1::claim
