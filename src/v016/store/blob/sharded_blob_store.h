// ShardedBlobStore: spreads blobs over two or more back ends; a key lives on
// shard xxh3_64(key) mod (number of shards), so the shard list's size and
// order decide where every blob is found.
#pragma once

#include <expected>
#include <memory>
#include <string>
#include <vector>

#include "generic/store/shards.h"
#include "v016/registry/schema/blob_store.h"
#include "v016/store/blob/blob_store.h"

namespace v016::store::blob {

class ShardedBlobStore final : public BlobBackend {
 public:
  // REQUIRES: at least two shards, none of them sharded.
  explicit ShardedBlobStore(std::vector<std::shared_ptr<const BlobBackend>> shards) : shards_(std::move(shards)) {}

  std::size_t shard_index(ByteView key) const { return shards_.shard_index(key); }
  const BlobBackend& shard_of(ByteView key) const { return *shards_.shard_for(key); }

  Result<std::optional<Bytes>> read(ByteView key) const override { return shard_of(key).read(key); }
  Result<void> write(ByteView key, ByteView stored) const override { return shard_of(key).write(key, stored); }
  Result<bool> remove(ByteView key) const override { return shard_of(key).remove(key); }

 private:
  generic::store::Shards<std::shared_ptr<const BlobBackend>> shards_;
};

// Opens the entries of `stores` in order. Errors: "At least two blob stores
// are required for sharded blob store", "Binary was not compiled with the
// selected blob store backend" (Azure, FoundationDB), or the first failing
// shard's text (S3, PostgreSQL and MySQL shards are not yet available).
std::expected<BlobStore, std::string> build_sharded_blob_store(
    const std::vector<v016::registry::schema::Item<v016::registry::schema::BlobStoreBase>>& stores);

// The blob store a BlobStore settings object describes over `data`: none or
// Default use the data store itself.
std::expected<BlobStore, std::string> open_blob_store(const std::optional<v016::registry::schema::BlobStore>& settings,
                                                      Store data);

}  // namespace v016::store::blob
