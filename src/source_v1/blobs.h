// Reading blobs of a version 1 source and testing which hashes its blob
// store holds.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "model/blob.h"
#include "model/result.h"
#include "v1/store/blob/blob_store.h"

namespace source_v1 {

// Presence tests run at once, at most; outcomes are delivered in list order.
inline constexpr std::size_t kBlobTestsInFlight = 16;

// The whole decoded blob, or none when the store holds no blob under `hash`.
model::Result<std::optional<model::Bytes>> read_v1_blob(const v1::store::BlobStore& blobs,
                                                        const v1::store::BlobKeyRing& ring,
                                                        const model::BlobHash& hash);

// One answer per hash, in order: whether a stored form exists (its first
// byte is read, never decoded). At most kBlobTestsInFlight tests are
// started and not yet delivered; the first failure in list order ends the
// call.
model::Result<std::vector<bool>> v1_blobs_exist(const v1::store::BlobStore& blobs,
                                               const std::vector<model::BlobHash>& hashes);

}  // namespace source_v1
