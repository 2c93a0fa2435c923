// What every operation of the version 0.16 source stands on: store errors as
// classified model errors, the source's blob store from its definition, and
// the path remapping of blob store definitions.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "model/error.h"
#include "source_v016/open.h"
#include "v016/registry/schema/blob_store.h"
#include "v016/store/blob/blob_store.h"
#include "v016/store/store.h"

namespace source_v016 {

// The property field under which the store keeps each object's stored value.
inline constexpr uint8_t kObjectField = 50;

// The store error as a model error. Its first `value` pair is emptied
// first, so the raw stored bytes never reach a message; the message is the
// error's display text. Corrupt, undecodable and missing data (store.
// data-corruption, decompress-error, deserialize-error, not-found, registry.
// deserialization-error) is an account error, an unconfigured or unsupported
// store (store.not-configured, not-supported) fatal, every other event
// transient.
model::Error into_model_error(v016::trc::Error error);

// The blob store of a BlobStore definition over `data`. A file-system path
// (of the store, or of each shard in order) must be an existing directory:
// "the v0.16 file system blob store {} does not exist", "the v0.16 file
// system blob store shard {} does not exist". Azure and FoundationDB: "this
// binary was not compiled with the configured v0.16 blob store backend".
// S3, PostgreSQL and MySQL are not yet available.
std::expected<v016::store::blob::BlobStore, std::string> open_blob_store(
    const std::optional<v016::registry::schema::BlobStore>& definition, v016::store::Store data);

// The definition with the FileSystem path, and each FileSystem shard's
// path, passed through `map`.
v016::registry::schema::BlobStore remap_blob_store_paths(v016::registry::schema::BlobStore definition,
                                                         const PathMap& map);

}  // namespace source_v016
