// The sharded blob store and the opening of a BlobStore settings object.
#include "v016/store/blob/sharded_blob_store.h"

#include "v016/store/blob/file_system_blob_store.h"

namespace v016::store::blob {
namespace {

using v016::registry::schema::BlobStoreBase;
using Settings = v016::registry::schema::BlobStore;

constexpr const char* kNotCompiled = "Binary was not compiled with the selected blob store backend";

std::string missing_back_end(std::string_view name) {
  return "the " + std::string(name) + " blob store back end is not yet available";
}

std::expected<std::shared_ptr<const BlobBackend>, std::string> open_file_system(
    const v016::registry::schema::FileSystemStore& settings) {
  auto opened = FileSystemBlobStore::open(settings);
  if (!opened) return std::unexpected(std::move(opened.error()));
  return std::shared_ptr<const BlobBackend>(std::move(*opened));
}

std::expected<std::shared_ptr<const BlobBackend>, std::string> open_shard(const BlobStoreBase& entry) {
  switch (entry.variant) {
    case BlobStoreBase::kFileSystem:
      return open_file_system(entry.fileSystem);
    case BlobStoreBase::kS3:
      return std::unexpected(missing_back_end("S3"));
    case BlobStoreBase::kPostgreSql:
      return std::unexpected(missing_back_end("PostgreSQL"));
    case BlobStoreBase::kMySql:
      return std::unexpected(missing_back_end("MySQL"));
    default:
      return std::unexpected(std::string(kNotCompiled));
  }
}

}  // namespace

std::expected<BlobStore, std::string> build_sharded_blob_store(
    const std::vector<v016::registry::schema::Item<BlobStoreBase>>& stores) {
  if (stores.size() < 2) return std::unexpected(std::string("At least two blob stores are required for sharded blob store"));
  std::vector<std::shared_ptr<const BlobBackend>> shards;
  shards.reserve(stores.size());
  for (const auto& entry : stores) {
    auto shard = open_shard(entry.value);
    if (!shard) return std::unexpected(std::move(shard.error()));
    shards.push_back(std::move(*shard));
  }
  return BlobStore(std::make_shared<ShardedBlobStore>(std::move(shards)));
}

std::expected<BlobStore, std::string> open_blob_store(const std::optional<Settings>& settings, Store data) {
  if (!settings || settings->variant == Settings::kDefault) return BlobStore::over(std::move(data));
  switch (settings->variant) {
    case Settings::kSharded:
      return build_sharded_blob_store(settings->sharded.stores);
    case Settings::kFileSystem: {
      auto opened = open_file_system(settings->fileSystem);
      if (!opened) return std::unexpected(std::move(opened.error()));
      return BlobStore(std::move(*opened));
    }
    case Settings::kS3:
      return std::unexpected(missing_back_end("S3"));
    case Settings::kPostgreSql:
      return std::unexpected(missing_back_end("PostgreSQL"));
    case Settings::kMySql:
      return std::unexpected(missing_back_end("MySQL"));
    default:
      return std::unexpected(std::string(kNotCompiled));
  }
}

}  // namespace v016::store::blob
