// Blobs in the version 1 target. A blob is written in two steps: its bytes
// go into the blob store of the server stage under the 32-byte hash
// (encoded with the stage's e-mail blob codec settings), then one commit sets
// the blob-stored mark in the data store:
//
//   'k'  hash:32  -> empty value
//
// The mark is what blobs_exist tests, so a blob whose mark was not written
// counts as missing and is written again by a later run; writing a blob
// again stores the same bytes and the same mark.
#pragma once

#include <vector>

#include "model/blob.h"
#include "model/result.h"
#include "v1/store/blob/blob_store.h"
#include "v1/store/store.h"

namespace target_v1::blobs {

// One flag per hash, in order: whether the blob-stored mark is set.
model::Result<std::vector<bool>> blobs_exist(const v1::store::Store& store, const std::vector<model::BlobHash>& hashes);

model::Result<void> write_blob(const v1::store::Store& store, const v1::store::BlobStore& blobs,
                               const v1::store::BlobCodecSettings& settings, const model::BlobHash& hash,
                               const model::Bytes& bytes);

}  // namespace target_v1::blobs
