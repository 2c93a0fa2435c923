// The version 0.16 source's blob store from its definition, and the path
// remapping of blob store definitions.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "source_v016/open.h"
#include "v016/registry/schema/blob_store.h"
#include "v016/store/blob/blob_store.h"
#include "v016/store/store.h"

namespace source_v016 {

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
