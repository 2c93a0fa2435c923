// The blob settings of the settings build: every SymmetricKey object loaded
// as a blob encryption key (checked against its stored fingerprint), and
// the key and compression that new e-mail and Sieve script blobs (Email)
// and new file blobs (FileStorage) are written with.
//
// Fingerprint of a key: the lowercase hex of the first 16 bytes of
//   HKDF-SHA256(salt = blob key label, key = the 32 key bytes,
//               info = kFingerprintLabel || cipher:1)
#pragma once

#include <string>
#include <string_view>

#include "v1/store/blob/blob_store.h"

namespace v1::store::registry {
class Bootstrap;
}

namespace v1::common::config {

// The fixed 25-byte info label of key fingerprints.
inline constexpr std::string_view kFingerprintLabel = "tarnwick-blobkey-fingerpr";
static_assert(kFingerprintLabel.size() == 25);

struct BlobConfig {
  v1::store::BlobCodecSettings email;  // e-mail and Sieve script blobs
  v1::store::BlobCodecSettings files;  // file blobs
  v1::store::BlobKeyRing keys;         // sorted by key id, one per id

  // Never fails: keys that cannot be loaded are left out and recorded; a
  // singleton naming such a key gets the "not available" Build issue and
  // writes nothing until the settings are fixed.
  static BlobConfig parse(v1::store::registry::Bootstrap& context);
};

// The fingerprint of a loaded key; empty when the derivation fails.
std::string blob_key_fingerprint(const v1::store::BlobKeyEntry& key);

}  // namespace v1::common::config
