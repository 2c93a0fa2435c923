// The source's blob store.
#include "source_v016/store_access.h"

#include <sys/stat.h>

#include <fmt/format.h>

#include "v016/store/blob/sharded_blob_store.h"

namespace source_v016 {
namespace {

using v016::registry::schema::BlobStore;
using v016::registry::schema::BlobStoreBase;

bool is_directory(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::expected<v016::store::blob::BlobStore, std::string> open_blob_store(const std::optional<BlobStore>& definition,
                                                                         v016::store::Store data) {
  if (definition) {
    switch (definition->variant) {
      case BlobStore::kFileSystem:
        if (!is_directory(definition->fileSystem.path)) {
          return std::unexpected(
              fmt::format("the v0.16 file system blob store {} does not exist", definition->fileSystem.path));
        }
        break;
      case BlobStore::kSharded:
        for (const auto& shard : definition->sharded.stores) {
          if (shard.value.variant == BlobStoreBase::kFileSystem && !is_directory(shard.value.fileSystem.path)) {
            return std::unexpected(fmt::format("the v0.16 file system blob store shard {} does not exist",
                                               shard.value.fileSystem.path));
          }
        }
        break;
      case BlobStore::kAzure:
      case BlobStore::kFoundationDb:
        return std::unexpected(std::string("this binary was not compiled with the configured v0.16 blob store backend"));
      default:
        break;
    }
  }
  return v016::store::blob::open_blob_store(definition, std::move(data));
}

BlobStore remap_blob_store_paths(BlobStore definition, const PathMap& map) {
  if (!map) return definition;
  if (definition.variant == BlobStore::kFileSystem) {
    definition.fileSystem.path = map(definition.fileSystem.path);
  } else if (definition.variant == BlobStore::kSharded) {
    for (auto& shard : definition.sharded.stores) {
      if (shard.value.variant == BlobStoreBase::kFileSystem) shard.value.fileSystem.path = map(shard.value.fileSystem.path);
    }
  }
  return definition;
}

}  // namespace source_v016
