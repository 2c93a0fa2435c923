#include "v1/common/config/blob_config.h"

#include "v1/common/config/blob_encryption_key.h"
#include "v1/common/config/singleton.h"
#include "v1/registry/schema/email.h"
#include "v1/registry/schema/file_storage.h"
#include "v1/registry/schema/symmetric_key.h"
#include "v1/registry/utils/secret/secret_key.h"

namespace v1::common::config {

namespace schema = v1::registry::schema;
using v1::registry::ObjectType;
using v1::store::BlobKeyEntry;
using v1::store::registry::Bootstrap;

namespace {

void record_key_problem(Bootstrap& context, std::uint64_t id, std::string message) {
  context.push_issue(
      v1::store::registry::MessageIssue{id, ObjectType(schema::SymmetricKey::kKind), std::move(message)});
}

std::optional<BlobKeyEntry> load_blob_key(Bootstrap& context, std::uint64_t id, const schema::SymmetricKey& key) {
  if (id > 0xFFFFFFFFull) {
    record_key_problem(context, id, "Symmetric key identifier exceeds the 32-bit range");
    return std::nullopt;
  }
  auto secret = v1::registry::utils::secret::resolve_key(key.key);
  if (!secret) {
    record_key_problem(context, id, "Failed to obtain symmetric key secret: " + secret.error());
    return std::nullopt;
  }
  auto entry = BlobKeyEntry::create(static_cast<std::uint32_t>(id), key.cipher, secret->view());
  if (!entry) {
    record_key_problem(context, id, std::string(v1::store::blob_key_error_text(entry.error())));
    return std::nullopt;
  }
  if (!key.fingerprint.empty() && blob_key_fingerprint(*entry) != key.fingerprint) {
    record_key_problem(context, id,
                       "Symmetric key does not match its stored fingerprint; the key file or environment variable "
                       "may have changed");
    return std::nullopt;
  }
  return std::move(*entry);
}

// The codec's encryption choice of a singleton's blobEncryptionKey.
v1::store::codec::blob_codec::Encryption blob_encryption(Bootstrap& context, const v1::store::BlobKeyRing& ring,
                                                         const LoadedKeys& loaded, std::uint16_t kind,
                                                         const std::optional<std::uint64_t>& configured) {
  auto choice = resolve_blob_encryption_key(context, loaded, ObjectType(kind), configured);
  if (auto* key = std::get_if<std::shared_ptr<const SymmetricKey>>(&choice)) return *ring.find((*key)->id);
  if (auto* missing = std::get_if<BlobKeyUnavailable>(&choice))
    return v1::store::codec::blob_codec::MissingKey{missing->id};
  return std::monostate{};
}

}  // namespace

BlobConfig BlobConfig::parse(Bootstrap& context) {
  std::vector<BlobKeyEntry> entries;
  for (const auto& listed : context.list(ObjectType(schema::SymmetricKey::kKind)))
    if (auto entry = load_blob_key(context, listed.id, *listed.object.get<schema::SymmetricKey>()))
      entries.push_back(std::move(*entry));

  BlobConfig c;
  c.keys = v1::store::BlobKeyRing::from_keys(std::move(entries));
  LoadedKeys loaded;
  for (const auto& e : c.keys.entries()) loaded.push_back(std::make_shared<const SymmetricKey>(SymmetricKey{e.key_id(), {}}));

  const auto email = read_singleton<schema::Email>(context);
  const auto files = read_singleton<schema::FileStorage>(context);
  c.email.compression = static_cast<v1::store::blob::CompressionAlgo>(email.compressionAlgorithm);
  c.email.encryption = blob_encryption(context, c.keys, loaded, schema::Email::kKind, email.blobEncryptionKey);
  c.files.compression = static_cast<v1::store::blob::CompressionAlgo>(files.compressionAlgorithm);
  c.files.encryption = blob_encryption(context, c.keys, loaded, schema::FileStorage::kKind, files.blobEncryptionKey);
  return c;
}

}  // namespace v1::common::config
