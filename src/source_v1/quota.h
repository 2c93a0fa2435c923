// Quota and object counters of one account of a v1 store: the stored
// counters beside what the stored objects add up to.
//
//   quota counter      'n' 0x03 account:u32be
//   object counter     'n' 0x02 account:u32be kind:u8
//   own metadata       'p' account 0x0E 0x00 collection:u8 document:u32be
//   metadata kept in another account's collection, and its mark
//                      'p' other 0x0E 0x01 account collection document
//                      'p' account 0x0E 0x03 other:u32be collection:u8
#pragma once

#include <cstdint>

#include "model/collection.h"
#include "model/quota_usage.h"
#include "model/result.h"
#include "v1/store/bytes.h"
#include "v1/store/store.h"

namespace source_v1::quota {

// The bytes one stored object value counts for (0 for the collections that
// count none); the store error of a value that cannot be opened or does not
// validate as the collection's archived type.
v1::store::Result<uint64_t> stored_object_size(uint8_t collection, v1::store::ByteView stored);

using ObjectCount = model::ObjectCount;
using QuotaUsage = model::QuotaUsage;

// The stored quota counter, the sum of the sizes of the account's objects
// and of its metadata values (its own and those it keeps in other accounts'
// marked collections), and the four object counters with the objects found.
// Sums saturate. An object that cannot be sized is the account error
// "invalid v1 data: account {A}: cannot size a {Type} object: {error}".
model::Result<QuotaUsage> quota_usage(const v1::store::Store& store, uint32_t account_id);

// The summed stored lengths of the values of subspace "p" from `begin` to
// `end`, both included.
model::Result<int64_t> metadata_value_bytes(const v1::store::Store& store, const v1::store::Bytes& begin,
                                            const v1::store::Bytes& end);

}  // namespace source_v1::quota
