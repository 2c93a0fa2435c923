#include "source_v1/blob_access.h"

#include <filesystem>
#include <vector>

#include "adapter_v1/store_error.h"
#include "platform/codec/fixed.h"
#include "platform/try.h"
#include "v1/registry/object_type.h"
#include "v1/registry/schema/blob_store.h"
#include "v1/registry/schema/symmetric_key.h"
#include "v1/registry/utils/secret/secret_key.h"
#include "v1/store/blob/fs_store.h"
#include "v1/store/key_reader.h"
#include "v1/store/open/open_data_store.h"
#include "v1/store/registry/record.h"
#include "v1/store/subspace.h"

namespace source_v1 {
namespace {

namespace schema = v1::registry::schema;

constexpr std::string_view kBackendNotCompiled = "this binary was not compiled with the configured v1 blob store backend";

v1::store::Bytes settings_record_key(uint16_t kind, uint64_t id) {
  v1::store::Bytes key;
  platform::codec::put_fixed_be<uint16_t>(key, kind);
  platform::codec::put_fixed_be<uint64_t>(key, id);
  return key;
}

model::Result<std::optional<schema::BlobStore>> read_blob_store_settings(const v1::store::Store& store) {
  const v1::store::RawKey key{settings_record_key(schema::BlobStore::kKind, v1::registry::ObjectType::kSingletonId),
                              v1::store::registry_object_subspace(schema::BlobStore::kKind)};
  auto read = store.get_value<std::optional<schema::BlobStore>>(
      key, [](v1::store::ByteView k, v1::store::ByteView value) -> v1::store::Result<std::optional<schema::BlobStore>> {
        auto decoded = v1::store::registry::decode_object(k, value);
        if (!decoded) return std::unexpected(std::move(decoded.error()));
        if (const auto* settings = decoded->object.get<schema::BlobStore>()) return *settings;
        return std::optional<schema::BlobStore>{};
      });
  if (!read) return std::unexpected(adapter_v1::from_v1_trc(std::move(read.error())));
  if (!*read) return std::optional<schema::BlobStore>{};
  return std::move(**read);
}

model::Result<v1::store::BlobStore> opened_or_fatal(std::expected<v1::store::BlobStore, std::string> opened) {
  if (!opened) return std::unexpected(model::Error::fatal(opened.error()));
  return std::move(*opened);
}

// A blob store kept in a PostgreSQL database of its own.
model::Result<v1::store::BlobStore> open_postgres_blobs(const schema::PostgreSqlStore& settings) {
  auto opened = v1::store::open_postgres_store(settings);
  if (!opened) return std::unexpected(model::Error::fatal(opened.error()));
  return v1::store::BlobStore(std::move(*opened));
}

model::Result<v1::store::BlobStore> open_shard(const schema::BlobStoreBase& shard) {
  switch (shard.variant) {
    case schema::BlobStoreBase::kFileSystem:
      return opened_or_fatal(
          v1::store::FsStore::open(v1::store::FsStoreSettings{shard.fileSystem.path, shard.fileSystem.depth}));
    case schema::BlobStoreBase::kS3:
      return std::unexpected(model::Error::not_yet_available("opening a v1 S3 blob store shard", "source"));
    case schema::BlobStoreBase::kPostgreSql: return open_postgres_blobs(shard.postgreSql);
    case schema::BlobStoreBase::kMySql:
      return std::unexpected(model::Error::not_yet_available("opening a v1 MySQL blob store shard", "source"));
    default: return std::unexpected(model::Error::fatal(kBackendNotCompiled));
  }
}

// Every SymmetricKey record in key order, with its object id.
model::Result<std::vector<std::pair<uint64_t, schema::SymmetricKey>>> list_symmetric_keys(
    const v1::store::Store& store) {
  v1::store::IterateParams range;
  range.subspace = v1::store::registry_object_subspace(schema::SymmetricKey::kKind);
  range.begin = settings_record_key(schema::SymmetricKey::kKind, 0);
  range.end = settings_record_key(schema::SymmetricKey::kKind, UINT64_MAX);
  std::vector<std::pair<uint64_t, schema::SymmetricKey>> out;
  auto scanned = store.iterate(range, [&](v1::store::ByteView key, v1::store::ByteView value) -> v1::store::Result<bool> {
    auto id = v1::store::deserialize_be_u64(key, 2);
    if (!id) return std::unexpected(std::move(id.error()));
    auto decoded = v1::store::registry::decode_object(key, value);
    if (!decoded) return std::unexpected(std::move(decoded.error()));
    if (const auto* symmetric = decoded->object.get<schema::SymmetricKey>()) out.emplace_back(*id, *symmetric);
    return true;
  });
  if (!scanned) return std::unexpected(adapter_v1::from_v1_trc(std::move(scanned.error())));
  return out;
}

std::expected<v1::store::BlobKeyEntry, std::string> load_symmetric_key(uint64_t id, schema::SymmetricKey key,
                                                                       const PathMap& path_map) {
  if (path_map && key.key.variant == schema::SecretKey::kFile) key.key.file.filePath = path_map(key.key.file.filePath);
  if (id > UINT32_MAX) return std::unexpected(std::string("its id exceeds 32 bits"));
  auto secret = v1::registry::utils::secret::resolve_key(key.key);
  if (!secret) return std::unexpected(std::move(secret.error()));
  auto entry = v1::store::BlobKeyEntry::create(static_cast<uint32_t>(id), key.cipher, secret->view());
  if (!entry) return std::unexpected(std::string(v1::store::blob_key_error_text(entry.error())));
  if (!key.fingerprint.empty() && v1::store::blob_key_fingerprint(*entry) != key.fingerprint) {
    return std::unexpected(std::string("the secret does not match its stored fingerprint"));
  }
  return std::move(*entry);
}

}  // namespace

model::Result<v1::store::BlobStore> open_v1_blob_store(const v1::store::Store& store,
                                                       const PathMap& path_map) {
  TW_TRY(auto settings, read_blob_store_settings(store));
  if (!settings) return v1::store::BlobStore(store);
  switch (settings->variant) {
    case schema::BlobStore::kDefault: return v1::store::BlobStore(store);
    case schema::BlobStore::kFileSystem: {
      std::string path = settings->fileSystem.path;
      if (path_map) path = path_map(path);
      std::error_code ec;
      if (!std::filesystem::is_directory(path, ec) || ec) {
        return std::unexpected(model::Error::fatal("the v1 file system blob store " + path + " does not exist"));
      }
      return opened_or_fatal(v1::store::FsStore::open(v1::store::FsStoreSettings{path, settings->fileSystem.depth}));
    }
    case schema::BlobStore::kSharded: {
      std::vector<v1::store::BlobStore> shards;
      for (const auto& member : settings->sharded.stores) {
        TW_TRY(auto shard, open_shard(member.value));
        shards.push_back(std::move(shard));
      }
      return opened_or_fatal(v1::store::BlobStore::sharded(std::move(shards)));
    }
    case schema::BlobStore::kS3:
      return std::unexpected(model::Error::not_yet_available("opening a v1 S3 blob store", "source"));
    case schema::BlobStore::kPostgreSql: return open_postgres_blobs(settings->postgreSql);
    case schema::BlobStore::kMySql:
      return std::unexpected(model::Error::not_yet_available("opening a v1 MySQL blob store", "source"));
    default: return std::unexpected(model::Error::fatal(kBackendNotCompiled));
  }
}

model::Result<v1::store::BlobKeyRing> load_v1_blob_keys(const v1::store::Store& store,
                                                        const PathMap& path_map) {
  TW_TRY(auto listed, list_symmetric_keys(store));
  std::vector<v1::store::BlobKeyEntry> loaded;
  loaded.reserve(listed.size());
  for (auto& [id, key] : listed) {
    const std::string description = key.description;
    auto entry = load_symmetric_key(id, std::move(key), path_map);
    if (!entry) {
      return std::unexpected(model::Error::fatal("v1 blob encryption key SymmetricKey/" + std::to_string(id) + " (" +
                                                 description + ") cannot be loaded: " + entry.error()));
    }
    loaded.push_back(std::move(*entry));
  }
  return v1::store::BlobKeyRing::from_keys(std::move(loaded));
}

}  // namespace source_v1

namespace source_v1::blob {

RegistryRead apply_transform(RegistryRead read, const ValueTransform* transform) {
  if (transform == nullptr || !read || !*read) return read;
  v1::store::Bytes transformed = transform->apply(**read);
  **read = std::move(transformed);
  return read;
}

}  // namespace source_v1::blob
