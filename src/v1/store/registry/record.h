// Decoding of registry records kept in the version 1 data store.
//
//   record key   := kind:u16be id:u64be         (under the kind's subspace)
//   record value := the registry's stored form of the object
//   record hash  := XXH3-64 (seed 0) of the value bytes exactly as stored
//
// Kinds whose flag word has NOT_STORED never live in the data store: a
// record claiming one is refused like any undecodable record.
#pragma once

#include <cstdint>

#include "v1/registry/object.h"
#include "v1/store/bytes.h"
#include "v1/store/store_error.h"

namespace v1::store::registry {

// A typed object with the hash of the stored bytes it was decoded from.
struct HashedObject {
  v1::registry::Object object;
  uint64_t hash = 0;
};

// XXH3-64, seed 0, of the stored value bytes.
uint64_t record_hash(ByteView value);

// The object of a record (key without subspace letter, value as stored).
// A key shorter than 2 bytes is "store.data-corruption"; a kind of 124 or
// above, a never-stored kind or a value that does not decode is
// "registry.deserialization-error" with causedBy and value (the stored bytes).
Result<HashedObject> decode_object(ByteView key, ByteView value);

// The object of a record whose kind is known from the caller (the listing);
// the same checks and error as decode_object.
Result<HashedObject> decode_object_of(uint16_t kind, ByteView value);

// The outbound DMARC and TLS reports (kinds DmarcInternalReport and
// TlsInternalReport) of a record value; each fails with
// "registry.deserialization-error" (causedBy = its own place, value).
Result<v1::registry::Object> decode_dmarc_internal_report(ByteView value);
Result<v1::registry::Object> decode_tls_internal_report(ByteView value);

// The task of a task-queue record: the value decoded as a `Task` object.
// Fails with "registry.deserialization-error" (causedBy, value).
Result<v1::registry::Object> decode_task(ByteView value);

}  // namespace v1::store::registry
