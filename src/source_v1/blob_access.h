// Opening the blob store of a v1 store and loading its blob encryption keys,
// both from the store's own settings objects, without writing anything.
//
//   BlobStore     singleton (kind 16, id 0x12434CB24DCD); no record, or a
//                 record of another kind, means the data store itself
//   SymmetricKey  kind 123, one record per key; a key with a stored
//                 fingerprint must match it (blob_key_fingerprint)
//
// A file-system blob store must name an existing directory (it is never
// created); sharded members open as stored. Back ends this program does not
// carry for reading fail fatally.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "model/result.h"
#include "source_v1/store_paths.h"
#include "v1/store/blob/blob_store.h"
#include "v1/store/store.h"

namespace source_v1 {

// Paths as stored in the settings go through the store's PathMap
// (source_v1/store_paths.h) to become paths on this host.

// The blob store the settings of `store` describe; a file-system store's
// path (not those of sharded members) goes through `path_map`.
model::Result<v1::store::BlobStore> open_v1_blob_store(const v1::store::Store& store,
                                                       const PathMap& path_map);

// Every SymmetricKey of `store` as a key ring (empty without keys). The
// first key that cannot be loaded fails the whole load with the fatal
// "v1 blob encryption key SymmetricKey/{id} ({description}) cannot be
// loaded: {reason}". A key file's path goes through `path_map`.
model::Result<v1::store::BlobKeyRing> load_v1_blob_keys(const v1::store::Store& store,
                                                        const PathMap& path_map);

// A transformation of stored values that a store's configuration may
// supply: it turns the bytes of a value read from the store into the bytes
// the reader decodes.
class ValueTransform {
 public:
  virtual ~ValueTransform() = default;
  virtual v1::store::Bytes apply(v1::store::ByteView stored) const = 0;
};

// The result of reading one registry value: its stored bytes, none when the
// store holds no value, or the read's error.
using RegistryRead = v1::store::Result<std::optional<v1::store::Bytes>>;

namespace blob {

// `read` with its bytes replaced by `transform`'s output (the old buffer is
// released) when it carries bytes and a transformation is given; an absent
// value, an error or no transformation leaves it as it is.
RegistryRead apply_transform(RegistryRead read, const ValueTransform* transform);

}  // namespace blob

}  // namespace source_v1
