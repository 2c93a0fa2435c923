// The blob settings of the settings build: every SymmetricKey object loaded
// as a blob encryption key (checked against its stored fingerprint), and
// the key and compression that new e-mail and Sieve script blobs (Email)
// and new file blobs (FileStorage) are written with.
#pragma once

#include <string>
#include <string_view>

#include "v1/store/blob/blob_store.h"
#include "v1/store/blob_key_entry.h"

namespace v1::store::registry {
class Bootstrap;
}

namespace v1::common::config {

// The key fingerprint (blob_key_fingerprint) lives with the key entry, so a
// reader of a store checks it without linking the settings build.
using v1::store::blob_key_fingerprint;
using v1::store::kFingerprintLabel;

struct BlobConfig {
  v1::store::BlobCodecSettings email;  // e-mail and Sieve script blobs
  v1::store::BlobCodecSettings files;  // file blobs
  v1::store::BlobKeyRing keys;         // sorted by key id, one per id

  // Never fails: keys that cannot be loaded are left out and recorded; a
  // singleton naming such a key gets the "not available" Build issue and
  // writes nothing until the settings are fixed.
  static BlobConfig parse(v1::store::registry::Bootstrap& context);
};

}  // namespace v1::common::config
