// The blob codec of the version 1 store: optional compression and
// encryption at rest, described by one trailer byte at the end of the blob.
//
//   0x00           data trailer                                    plain
//   0xA1           len:u32le lz4_block trailer                     LZ4
//   0xA2           zstd_frame trailer                              zstd
//   0xB0..0xB2     ciphertext tag:16 salt:16 key_id:u32le trailer  encrypted; low nibble
//                                                                  as above (0 none, 1 LZ4, 2 zstd)
//   0xA0           data trailer                                    read as plain, never written
//   other          the whole blob is the data                      blobs without a trailer
//
// Encryption: HKDF-SHA256 (salt = the blob key label, key material = the
// entry's secret, info = cipher:1 salt:16) gives 44 bytes: the AEAD key
// (0..31) and the nonce (32..43). The associated data is
// key_id:u32le trailer:1 blob_key. Every blob gets a fresh random salt.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <variant>
#include <vector>

#include "v1/store/blob_key_entry.h"
#include "v1/store/bytes.h"
#include "v1/store/store_error.h"

namespace v1::store::codec::blob_codec {

// The CompressionAlgo ordinals.
enum class CompressionAlgo : uint8_t { Lz4 = 0, None = 1, Zstd = 2 };

// A shared, immutable list of key entries sorted by key id, one per id.
class KeyRing {
 public:
  KeyRing() : entries_(std::make_shared<const std::vector<BlobKeyEntry>>()) {}
  // Sorts by key id and keeps the first entry of each id.
  static KeyRing from_keys(std::vector<BlobKeyEntry> keys);
  const BlobKeyEntry* find(uint32_t key_id) const;
  const std::vector<BlobKeyEntry>& entries() const { return *entries_; }

 private:
  std::shared_ptr<const std::vector<BlobKeyEntry>> entries_;
};

// The writer's encryption setting: none, a key ring entry, or a key id that
// has no entry.
struct MissingKey {
  uint32_t key_id = 0;
};
using Encryption = std::variant<std::monostate, BlobKeyEntry, MissingKey>;

struct DerivedKey {
  uint16_t cipher = 0;
  std::array<uint8_t, 32> key{};
  std::array<uint8_t, 12> nonce{};
  ~DerivedKey();
};

Result<DerivedKey> derive_key(const BlobKeyEntry& entry, const std::array<uint8_t, 16>& salt);

Result<Bytes> encode(ByteView blob_key, ByteView data, CompressionAlgo algo, const Encryption& encryption);
Result<Bytes> decode(ByteView blob_key, ByteView stored, const KeyRing& ring);

// The "store.decompress-error" of the blob reader: reason, key, causedBy.
Error decompress_error(ByteView blob_key, std::string reason);

}  // namespace v1::store::codec::blob_codec
