#include "v1/common/config/blob_encryption_key.h"

#include <algorithm>

#include "v1/store/registry/bootstrap.h"

namespace v1::common::config {

BlobEncryptionKey resolve_blob_encryption_key(v1::store::registry::Bootstrap& context, const LoadedKeys& keys,
                                              v1::registry::ObjectType kind, std::optional<std::uint64_t> configured) {
  if (!configured) return std::monostate{};
  const auto id = std::uint32_t(std::min<std::uint64_t>(*configured, 0xFFFFFFFF));
  auto it = std::lower_bound(keys.begin(), keys.end(), id,
                             [](const std::shared_ptr<const SymmetricKey>& k, std::uint32_t v) { return k->id < v; });
  if (it != keys.end() && (*it)->id == id) return *it;
  context.push_issue(v1::store::registry::MessageIssue{
      kSingletonId, kind,
      "The configured blob encryption key is not available; new blobs cannot be written until it is fixed"});
  return BlobKeyUnavailable{id};
}

}  // namespace v1::common::config
