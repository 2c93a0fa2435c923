// BlobStore: the handle through which blobs of a version 0.16 deployment are
// read, written and deleted, each under a byte key (in practice the blob's
// 32-byte hash). Copies share one back end, which lives as long as its last
// holder.
//
// Every back end holds the stored form of a blob:
//
//   stored := payload 0x00                         uncompressed
//           | len:u32le lz4-block(payload) 0xA1   LZ4, len = payload size
//           | bytes not ending in 0x00 or 0xA1     written without marker:
//                                                  the whole value
//           | (empty)                              an empty payload
//
// Reads always fetch and decode the whole value, then cut it to the range.
// Errors leaving the handle carry a causedBy naming the failing step.
//
// Thread-safe: the handle takes no lock; each back end keeps its own safety.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "v016/store/bytes.h"
#include "v016/store/store.h"

namespace v016::store::blob {

// The compression of one write (the Email setting compressionAlgorithm).
enum class CompressionAlgo : uint8_t { Lz4 = 0, None = 1 };

// Bytes [start, end) of a blob; end UINT64_MAX means to its end.
struct ByteRange {
  uint64_t start = 0;
  uint64_t end = UINT64_MAX;
  static ByteRange whole() { return {}; }
};

// One kind of place blobs live in. Back ends store and return the stored
// form unchanged, always whole.
class BlobBackend {
 public:
  virtual ~BlobBackend() = default;
  virtual Result<std::optional<Bytes>> read(ByteView key) const = 0;
  virtual Result<void> write(ByteView key, ByteView stored) const = 0;
  // The back end's flag: whether it removed (or tried to remove) a blob.
  virtual Result<bool> remove(ByteView key) const = 0;
};

// The stored form of `data` under `algo`. An LZ4 payload of 2^32 bytes or
// more, whose size the length field cannot hold, is stored uncompressed.
Bytes encode_blob(ByteView data, CompressionAlgo algo);

// The payload of a stored form; an LZ4 value that does not decode is
// "store.decompress-error" with reason, key and causedBy.
Result<Bytes> decode_blob(ByteView key, Bytes stored);

// The part of a decoded payload a range selects: from start 0 the first
// min(end, size) bytes; from a later start bytes [start, end) when
// start < end <= size, otherwise nothing.
Bytes cut_range(Bytes payload, ByteRange range);

// The blobs of a data store's own blob subspace 't': SQLite and in-memory;
// the other back ends are not yet available; an unconfigured store answers
// "store.not-configured".
std::shared_ptr<const BlobBackend> data_store_blobs(Store store);

class BlobStore {
 public:
  explicit BlobStore(std::shared_ptr<const BlobBackend> backend) : backend_(std::move(backend)) {}
  // A blob store over a data store's blob subspace.
  static BlobStore over(Store store) { return BlobStore(data_store_blobs(std::move(store))); }

  const std::shared_ptr<const BlobBackend>& backend() const { return backend_; }

  // The blob under `key`, decoded and cut to `range`; none when absent.
  Result<std::optional<Bytes>> get_blob(ByteView key, ByteRange range = ByteRange::whole()) const;
  // Stores `data` under `key`, replacing what was there.
  Result<void> put_blob(ByteView key, ByteView data, CompressionAlgo algo) const;
  // Removes the blob under `key`; answers the back end's flag.
  Result<bool> delete_blob(ByteView key) const;

 private:
  std::shared_ptr<const BlobBackend> backend_;
};

}  // namespace v016::store::blob
