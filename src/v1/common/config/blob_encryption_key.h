// Which loaded symmetric key encrypts new blobs of the Email (mail and
// script blobs) or FileStorage (file blobs) settings. A configured key that
// was not loaded is recorded as a settings error and leaves new blobs
// unwritable until the settings are built again.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "v1/registry/object_type.h"

namespace v1::store::registry {
class Bootstrap;
}

namespace v1::common::config {

// A symmetric key the settings build could load, by its key id.
struct SymmetricKey {
  std::uint32_t id = 0;
  std::vector<std::uint8_t> material;
};
// Ordered by id, ascending.
using LoadedKeys = std::vector<std::shared_ptr<const SymmetricKey>>;

struct BlobKeyUnavailable {
  std::uint32_t id = 0;
  friend bool operator==(BlobKeyUnavailable, BlobKeyUnavailable) = default;
};
// monostate: no key configured, blobs are stored unencrypted.
using BlobEncryptionKey = std::variant<std::monostate, std::shared_ptr<const SymmetricKey>, BlobKeyUnavailable>;

// The singleton id under which settings errors of singletons are recorded.
inline constexpr std::uint64_t kSingletonId = 20080258862541;

BlobEncryptionKey resolve_blob_encryption_key(v1::store::registry::Bootstrap& context, const LoadedKeys& keys,
                                              v1::registry::ObjectType kind, std::optional<std::uint64_t> configured);

}  // namespace v1::common::config
