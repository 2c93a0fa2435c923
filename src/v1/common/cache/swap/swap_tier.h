// The swap tier of the account data caches: where snapshots of per-account
// caches are kept outside memory (nowhere, node-local files or a blob
// store), with the write cadence and size limits, and the tier's shared
// state: a bounded queue of 1024 pending writes and a map whose hash keys are
// drawn at random when the state is made.
//
// The set-up (build) never fails: a back end that cannot be set up costs one
// message issue of the Cache singleton and leaves the tier disabled with the
// default limits.
#pragma once

#include <chrono>
#include <expected>
#include <string_view>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "rt/channel.h"
#include "v1/registry/schema/cache_swap.h"
#include "v1/store/blob/blob_store.h"
#include "v1/store/registry/bootstrap.h"
#include "v1/store/store.h"

namespace v1::common::cache::swap {

// The write cadence and limits given to the tier.
struct SwapLimits {
  std::chrono::nanoseconds flush_interval = std::chrono::seconds(600);
  std::uint64_t min_size = 1048576;
  std::uint64_t max_size = 1073741824;
  std::uint32_t flush_changes = 2000;
  friend bool operator==(const SwapLimits&, const SwapLimits&) = default;
};

// Where snapshots go. A Redis back end needs a Redis in-memory store, which
// this build cannot open yet, so no tier of that kind can be set up.
struct SwapBackend {
  enum class Kind : std::uint8_t { Disabled, LocalFile, BlobStore };
  Kind kind = Kind::Disabled;
  std::string path;                       // LocalFile: the directory as configured
  std::uint64_t max_size = 0;             // LocalFile, BlobStore
  std::uint64_t retention_seconds = 0;    // BlobStore
  std::optional<store::Store> data;       // BlobStore: the server's data store
  std::optional<store::BlobStore> blob;   // BlobStore: where snapshots go
};

// One pending snapshot write: the cache's kind number and the account.
struct SwapWrite {
  std::uint8_t cache_kind = 0;
  std::uint32_t account_id = 0;
};

// A hash of 64-bit keys under a seed drawn when the map is made.
struct SeededHash {
  std::uint64_t seed = 0;
  std::size_t operator()(std::uint64_t key) const;
};

// The shared state of one tier, shared by reference count by every cache
// the tier serves.
struct SwapTierState {
  SwapBackend backend;
  SwapLimits limits;
  rt::Sender<SwapWrite> queue;
  std::mutex mutex;
  std::unordered_map<std::uint64_t, std::uint64_t, SeededHash> changes;  // account key -> changes since flush

  static constexpr std::size_t kQueueCapacity = 1024;

  // Copies the two settings records; the map's hash seed is drawn here.
  SwapTierState(SwapBackend b, SwapLimits l, rt::Sender<SwapWrite> q);
};

// The tier handle.
class SwapTier {
 public:
  SwapTier() : SwapTier(SwapBackend{}, SwapLimits{}) {}
  SwapTier(SwapBackend backend, SwapLimits limits);

  bool enabled() const { return state_->backend.kind != SwapBackend::Kind::Disabled; }
  const SwapBackend& backend() const { return state_->backend; }
  const SwapLimits& limits() const { return state_->limits; }
  // The state the account data caches keep; null when the tier is disabled.
  std::shared_ptr<SwapTierState> shared_state() const { return enabled() ? state_ : nullptr; }

 private:
  std::shared_ptr<SwapTierState> state_;
  std::shared_ptr<rt::Receiver<SwapWrite>> receiver_;
};

// What the tier takes from the server's stores.
struct SwapStores {
  store::Store data;
  std::optional<store::BlobStore> blob;  // the server's default blob store, when built
};

// Sets the tier up from the Cache singleton's swap value; failures go to
// `bootstrap` as message issues of the Cache singleton.
SwapTier build(const v1::registry::schema::CacheSwap& swap, store::registry::Bootstrap& bootstrap,
               const SwapStores& stores);

// Whole seconds of a retention, at least 1.
std::uint64_t retention_seconds(const v1::registry::types::Duration& retention);

namespace file {

// Creates the directory (mode 0700 for each one created), checks that it is
// writable with a probe file, and removes every "*.tmp" file below it;
// answers the configured path or the message of the failed step.
std::expected<std::string, std::string> prepare_directory(const std::string& path);

// Whether a file name's extension is exactly "tmp" (a dot that is not the
// first character, "tmp" after the last dot).
bool has_tmp_extension(std::string_view name);

}  // namespace file

}  // namespace v1::common::cache::swap
