// Storing a blob that belongs to an account: a reservation of the hash is
// committed first (so the blob is not collected while the object that will
// link it is still being written), then the blob is written unless the store
// has it already. The caller removes the reservation in the batch that links
// the blob.
//
//   reservation := BlobLink(hash, account, until) -> leb128(size) (link 0xFFFF)
//
//   auto put = reserve_and_put(store, blobs, settings, account, text, hash, 60, now);
//   ... batch.clear(put->reservation.key(account)); ...
#pragma once

#include <cstdint>

#include "v1/store/blob/blob_store.h"
#include "v1/store/bytes.h"
#include "v1/store/store.h"
#include "v1/store/store_error.h"
#include "v1/store/value_class.h"

namespace v1::common::storage::blob {

struct Reservation {
  v1::store::BlobHash hash{};
  uint64_t until = 0;  // seconds since 1970
  // The key class of the reservation (under the reserving account).
  v1::store::BlobLink key() const {
    return v1::store::BlobLink{hash, v1::store::BlobLink::Target::AccountId, until};
  }
};

struct PutBlob {
  v1::store::BlobHash blob_id{};
  Reservation reservation;
  bool written = false;  // the blob was not stored before and was written now
};

// Reserves `hash` for `account_id` until `now` + `hold_seconds`, commits the
// reservation, and writes `bytes` to `blobs` unless the store has the blob.
store::Result<PutBlob> reserve_and_put(const v1::store::Store& store, const v1::store::BlobStore& blobs,
                                       const v1::store::BlobCodecSettings& settings, uint32_t account_id,
                                       v1::store::ByteView bytes, const v1::store::BlobHash& hash,
                                       uint64_t hold_seconds, uint64_t now);

// Seconds since 1970 on the system clock; 0 before 1970.
uint64_t unix_now();

}  // namespace v1::common::storage::blob
