// BlobStore: the handle through which the version 1 store reads, writes and
// deletes blobs, opaque byte values kept under a byte key (normally the
// 32-byte blob hash, for a few global blobs a fixed name). The handle holds
// exactly one back end and forwards every operation to it:
//
//   Store       the data store's own blob table (SQLite today; the other
//               kinds fail with "store.not-supported" until they carry blobs,
//               a store of kind none with "store.not-configured")
//   FileSystem  one file per blob below a root directory (fs_store.h)
//   S3          one object per blob (not yet available)
//   Sharded     each key routed to one of two or more shards by XXH3-64
//
// Values written through put_blob are encoded by the blob codec
// (compression, encryption, trailer); get_blob decodes them. get_blob_raw
// returns the stored bytes as they are; its range 0 to 1 is the existence
// probe of the callers.
//
// Errors of the back end leaving get_blob, put_blob and delete_blob carry one
// `causedBy` pair naming the dispatch step; codec errors and errors of
// get_blob_raw are returned unchanged.
//
// Cheap to copy (shared back ends); thread-safe: the handle keeps no state
// between calls.
#pragma once

#include <cstdint>
#include <expected>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "generic/store/shards.h"
#include "v1/store/blob_key_entry.h"
#include "v1/store/bytes.h"
#include "v1/store/store.h"
#include "v1/store/store_error.h"
#include "v1/store/codec/blob_codec.h"

namespace v1::store::blob {

// A half-open byte range [start, end); start 0 with the largest end is the
// whole value.
struct BlobRange {
  uint64_t start = 0;
  uint64_t end = std::numeric_limits<uint64_t>::max();

  static constexpr BlobRange whole() { return {}; }
  // The first stored byte: the existence probe.
  static constexpr BlobRange first_byte() { return {0, 1}; }
  constexpr bool is_whole() const { return start == 0 && end == std::numeric_limits<uint64_t>::max(); }
};

// The blob codec's types under the names the blob store's callers use.
using BlobKeyRing = codec::blob_codec::KeyRing;
using BlobEncryptionKey = BlobKeyEntry;
using codec::blob_codec::CompressionAlgo;

// How put_blob encodes a value: the compression (the registry default is
// LZ4) and the encryption: none, a key, or the id of a configured key that
// failed to load (codec::blob_codec::MissingKey), which makes every write
// fail before anything is stored.
struct BlobCodecSettings {
  CompressionAlgo compression = CompressionAlgo::Lz4;
  codec::blob_codec::Encryption encryption;
};

class FsStore;
class S3Store;  // the S3 back end; not yet available
class ShardedBlobStore;

class BlobStore {
 public:
  enum class Kind : uint8_t { Store, FileSystem, S3, Sharded };

  // Blobs in the data store's own blob table (a `Store` of kind none fails
  // every operation with "store.not-configured").
  explicit BlobStore(Store store) : backend_(std::move(store)) {}
  explicit BlobStore(std::shared_ptr<const FsStore> fs) : backend_(std::move(fs)) {}
  explicit BlobStore(std::shared_ptr<const S3Store> s3) : backend_(std::move(s3)) {}

  // A store spread over `shards` in this order. Fails when there are fewer
  // than two shards or a shard is itself sharded.
  static std::expected<BlobStore, std::string> sharded(std::vector<BlobStore> shards);

  Kind kind() const { return static_cast<Kind>(backend_.index()); }
  // The shard list of a sharded store, else null.
  const ShardedBlobStore* shards() const;

  // The decoded blob cut to `range`, none when no blob is stored under
  // `key`. The whole stored value is always read and decoded; the range is
  // applied to the decoded bytes (n of them): start 0 gives the first
  // min(end, n) bytes; start > 0 gives [start, end) when start <= end <= n,
  // else an empty value.
  Result<std::optional<Bytes>> get_blob(ByteView key, const BlobKeyRing& ring, BlobRange range = {}) const;
  // The stored bytes of `range`, undecoded; none when absent.
  Result<std::optional<Bytes>> get_blob_raw(ByteView key, BlobRange range) const;
  // Encodes `data` by `settings` and stores it under `key`; nothing is
  // stored when the encoding fails.
  Result<void> put_blob(ByteView key, ByteView data, const BlobCodecSettings& settings) const;
  // True when a blob was removed, false when none was stored.
  Result<bool> delete_blob(ByteView key) const;

 private:
  using Backend = std::variant<Store, std::shared_ptr<const FsStore>, std::shared_ptr<const S3Store>,
                               std::shared_ptr<const ShardedBlobStore>>;
  explicit BlobStore(std::shared_ptr<const ShardedBlobStore> sharded) : backend_(std::move(sharded)) {}

  // The operations on the back end itself: the stored bytes as they are.
  Result<std::optional<Bytes>> read_stored(ByteView key, BlobRange range) const;
  Result<void> write_stored(ByteView key, ByteView bytes) const;
  Result<bool> delete_stored(ByteView key) const;

  Backend backend_;
};

// The shards of a sharded blob store, in the configured order, which decides
// where each key lives: the shard of a key is XXH3-64 of the key (seed 0,
// default secret) modulo the shard count. No fallback, no replication.
// REQUIRES (by BlobStore::sharded): at least two shards, none sharded.
class ShardedBlobStore : public generic::store::Shards<BlobStore> {
 public:
  using Shards::Shards;
};

}  // namespace v1::store::blob

// The store keeps its names for the blob handle, so callers need not name the folder.
namespace v1::store {
using blob::BlobRange;
using blob::BlobKeyRing;
using blob::BlobEncryptionKey;
using blob::BlobCodecSettings;
using blob::BlobStore;
using blob::ShardedBlobStore;
}  // namespace v1::store
