// BlobKeyEntry: one configured blob encryption key, as the blob codec uses
// it: the key id, the cipher and the key derivation state (HKDF-SHA256 with
// the fixed blob key label as salt and the 32-byte secret as input key
// material). Entries are immutable and share their secret; the secret is
// wiped when the last entry holding it goes away and is never printed.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <string_view>

namespace v1::store {

enum class BlobKeyError : uint8_t {
  NotBase64,    // "Symmetric key is not valid base64"
  WrongLength,  // "Symmetric key must decode to exactly 32 bytes"
};

// The text a caller reports for a key error.
std::string_view blob_key_error_text(BlobKeyError e);

// SymmetricCipher ordinals.
enum class SymmetricCipher : uint16_t { Aes256Gcm = 0, ChaCha20Poly1305 = 1 };

class BlobKeyEntry {
 public:
  using Secret = std::array<uint8_t, 32>;

  // From a configured key text: trimmed, canonical padded Base64 of exactly
  // 32 bytes.
  static std::expected<BlobKeyEntry, BlobKeyError> create(uint32_t key_id, uint16_t cipher, std::string_view text);
  // From the raw secret (tests and callers that hold the bytes).
  static BlobKeyEntry from_secret(uint32_t key_id, uint16_t cipher, const Secret& secret);

  uint32_t key_id() const { return key_id_; }
  uint16_t cipher() const { return cipher_; }
  const Secret& secret() const { return *secret_; }

 private:
  BlobKeyEntry(uint32_t key_id, uint16_t cipher, std::shared_ptr<const Secret> secret)
      : key_id_(key_id), cipher_(cipher), secret_(std::move(secret)) {}

  uint32_t key_id_;
  uint16_t cipher_;
  std::shared_ptr<const Secret> secret_;
};

// The fixed 25-byte info label of key fingerprints.
inline constexpr std::string_view kFingerprintLabel = "tarnwick-blobkey-fingerpr";
static_assert(kFingerprintLabel.size() == 25);

// The fingerprint of a loaded key, stored with a configured key to tell when
// its secret changed; empty when the derivation fails. The lowercase hex of
// the first 16 bytes of
//   HKDF-SHA256(salt = blob key label, key = the 32 key bytes,
//               info = kFingerprintLabel || cipher:1)
std::string blob_key_fingerprint(const BlobKeyEntry& key);

}  // namespace v1::store
