// What every back end's commit shares about the counters it reserves ids
// from and checks limits on: the counter key (subspace 'n', no subspace
// letter) behind a change-id request and behind an id request, and the error
// of a limited counter that the chunk would take past its limit.
#pragma once

#include <cstdint>

#include "v1/store/bytes.h"
#include "v1/store/write_batch.h"

namespace v1::store {

// Appends the account's change-id counter of the request's collection.
void change_id_counter_key(const ChangeIdRequest& request, Bytes& out);

// Appends the counter that ids of the request come from: the collection's
// document-id counter (kind 0) or the document's own counter (kind 1).
void id_request_counter_key(const IdRequest& request, Bytes& out);

// "limit.quota" for `update` (see quota_exceeded), with `used` set to the
// counter's value before the update (a negative value as 0).
Error quota_error(const QuotaUpdate& update, int64_t before);

}  // namespace v1::store
