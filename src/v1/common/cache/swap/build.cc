// Setting the swap tier up from the Cache singleton's swap value.
#include <fmt/format.h>

#include "v1/common/cache/swap/swap_tier.h"

namespace v1::common::cache::swap {
namespace {

using v1::registry::ObjectType;
using v1::registry::schema::BlobSwapStore;
using v1::registry::schema::CacheSwap;
using v1::registry::schema::RedisSwapStore;

constexpr ObjectType kCacheKind{19};

const char* const kSwapNeedsRedis =
    "The default cache swap store requires a Redis in-memory backend, either directly or as every shard of a "
    "sharded store";
const char* const kSwapRefusesFileSystem =
    "The filesystem blob store cannot back the cache swap tier because it skips writes whose length is unchanged, "
    "which silently discards a snapshot after a flag change. Configure the local file cache swap backend instead";
const char* const kSwapBlobNotCompiled = "Binary was not compiled with the selected cache swap blob backend";

std::string swap_store_not_available(const char* name) {
  return fmt::format("The {} cache swap store is not yet available", name);
}

template <class Body>
SwapLimits configured_limits(const Body& body) {
  SwapLimits limits;
  limits.flush_interval = std::chrono::seconds(body.flushInterval.seconds) + std::chrono::nanoseconds(body.flushInterval.nanos);
  limits.min_size = body.minAccountSize;
  limits.max_size = body.maxAccountSize;
  limits.flush_changes = static_cast<std::uint32_t>(std::min<std::uint64_t>(body.flushChanges, UINT32_MAX));
  return limits;
}

// The Redis stores: the server's in-memory store is never a Redis store in
// this build, and Redis stores of its own cannot be opened yet.
std::string redis_swap_failure(const RedisSwapStore& store) {
  switch (store.variant) {
    case RedisSwapStore::kDefault:
      return kSwapNeedsRedis;
    case RedisSwapStore::kRedisCluster:
      return swap_store_not_available("Redis cluster");
    case RedisSwapStore::kRedisSentinel:
      return swap_store_not_available("Redis Sentinel");
    default:
      return swap_store_not_available("Redis");
  }
}

std::expected<store::BlobStore, std::string> blob_swap_store(const BlobSwapStore& store, const SwapStores& stores) {
  switch (store.variant) {
    case BlobSwapStore::kDefault:
      if (!stores.blob) return std::unexpected(std::string("The default blob store is not available to the cache swap tier"));
      if (stores.blob->kind() == store::BlobStore::Kind::FileSystem) return std::unexpected(std::string(kSwapRefusesFileSystem));
      return *stores.blob;
    case BlobSwapStore::kFileSystem:
      return std::unexpected(std::string(kSwapRefusesFileSystem));
    case BlobSwapStore::kAzure:
    case BlobSwapStore::kFoundationDb:
      return std::unexpected(std::string(kSwapBlobNotCompiled));
    case BlobSwapStore::kS3:
      return std::unexpected(swap_store_not_available("S3"));
    case BlobSwapStore::kPostgreSql:
      return std::unexpected(swap_store_not_available("PostgreSQL"));
    default:
      return std::unexpected(swap_store_not_available("MySQL"));
  }
}

}  // namespace

std::uint64_t retention_seconds(const v1::registry::types::Duration& retention) {
  return retention.seconds == 0 ? 1 : retention.seconds;
}

SwapTier build(const CacheSwap& swap, store::registry::Bootstrap& bootstrap, const SwapStores& stores) {
  std::string failure;
  switch (swap.variant) {
    case CacheSwap::kLocalFile: {
      auto prepared = file::prepare_directory(swap.localFile.path);
      if (prepared) {
        SwapBackend backend;
        backend.kind = SwapBackend::Kind::LocalFile;
        backend.path = swap.localFile.path;
        backend.max_size = swap.localFile.maxAccountSize;
        return SwapTier(std::move(backend), configured_limits(swap.localFile));
      }
      failure = std::move(prepared.error());
      break;
    }
    case CacheSwap::kRedis:
      failure = redis_swap_failure(swap.redis.store);
      break;
    case CacheSwap::kBlobStore: {
      auto blob = blob_swap_store(swap.blobStore.store, stores);
      if (blob) {
        SwapBackend backend;
        backend.kind = SwapBackend::Kind::BlobStore;
        backend.data = stores.data;
        backend.blob = std::move(*blob);
        backend.retention_seconds = retention_seconds(swap.blobStore.retention);
        backend.max_size = swap.blobStore.maxAccountSize;
        return SwapTier(std::move(backend), configured_limits(swap.blobStore));
      }
      failure = std::move(blob.error());
      break;
    }
    default:
      return SwapTier();
  }
  bootstrap.push_issue(store::registry::MessageIssue{ObjectType::kSingletonId, kCacheKind, std::move(failure)});
  return SwapTier();
}

}  // namespace v1::common::cache::swap
