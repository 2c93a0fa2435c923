#include "target_v1/global/spam_model.h"

#include <fmt/format.h>

#include "adapter_v1/store_error.h"
#include "model/global.h"
#include "target_v1/error.h"
#include "target_v1/global/global.h"
#include "v1/common/core.h"
#include "v1/common/server.h"
#include "v1/registry/schema/blob_store.h"
#include "v1/store/archive.h"

namespace target_v1::global::spam {
namespace {

using v1::registry::schema::BlobStore;

model::ReportItem item(std::string message, std::string_view object, model::Severity severity,
                       model::ReportCategory category, bool missing) {
  model::ReportItem out;
  out.message = std::move(message);
  out.object = model::ReportObject::named(std::string(object), 0);
  out.severity = severity;
  out.category = category;
  if (missing) out.explanation = model::Explanation::simple(model::Explanation::Kind::Missing);
  return out;
}

v1::store::ByteView key_bytes(std::string_view key) {
  return v1::store::ByteView(reinterpret_cast<const uint8_t*>(key.data()), key.size());
}

std::expected<v1::store::Bytes, std::string> encode(const SpamBlobUpdate& update) {
  auto payload = std::visit(
      [](const auto& value) -> std::expected<std::vector<uint8_t>, std::string> {
        if constexpr (std::is_same_v<std::decay_t<decltype(value)>, v1::spam_filter::ClassifierModel>) {
          return v1::spam_filter::archive_classifier(value);
        } else {
          return v1::spam_filter::archive_training_state(value);
        }
      },
      *update.value);
  if (!payload) return std::unexpected(payload.error());
  auto sealed = v1::store::Archive::seal(std::move(*payload), 0);
  if (!sealed) return std::unexpected(sealed.error().to_string());
  return std::move(*sealed);
}

}  // namespace

std::optional<std::string> external_label(uint16_t variant) {
  switch (variant) {
    case BlobStore::kSharded: return "sharded";
    case BlobStore::kS3: return "S3";
    case BlobStore::kAzure: return "Azure";
    case BlobStore::kFileSystem: return "file system";
    case BlobStore::kFoundationDb: return "FoundationDB";
    case BlobStore::kPostgreSql: return "PostgreSQL";
    case BlobStore::kMySql: return "MySQL";
    default: return std::nullopt;
  }
}

model::Result<std::vector<model::ReportItem>> write_spam_model(const v1::store::Store& store,
                                                               const v1::common::Server* server,
                                                               const std::vector<SpamBlobUpdate>& plan) {
  std::vector<model::ReportItem> items;
  if (plan.empty()) return items;
  auto settings = read_singleton(store, v1::registry::ObjectType(BlobStore::kKind));
  if (!settings) return std::unexpected(std::move(settings.error()));
  const std::optional<std::string> label =
      *settings ? external_label(static_cast<const BlobStore*>((*settings)->record())->variant) : std::nullopt;
  if (server == nullptr) return std::unexpected(stage_not_started());
  if (!server->core || !server->core->storage.blob) return std::unexpected(fatal_error("the v1 server stage has no blob store"));
  const v1::store::BlobStore& blobs = *server->core->storage.blob;

  for (const SpamBlobUpdate& update : plan) {
    const std::string_view key = update.classifier ? v1::spam_filter::kClassifierBlobKey : v1::spam_filter::kTrainerBlobKey;
    const std::string_view object =
        model::spam_kind_object_name(update.classifier ? model::SpamKind::Classifier : model::SpamKind::Trainer);
    std::optional<v1::store::Bytes> bytes;
    if (update.value) {
      auto encoded = encode(update);
      if (encoded) {
        bytes = std::move(*encoded);
      } else {
        items.push_back(item("cannot encode the v1 spam model, v1 retrains it: " + encoded.error(), object,
                             model::Severity::Warning, model::ReportCategory::Skipped, true));
      }
    }
    if (bytes) {
      if (auto d = blobs.delete_blob(key_bytes(key)); !d) return std::unexpected(adapter_v1::from_v1_store(std::move(d.error())));
      if (auto p = blobs.put_blob(key_bytes(key), *bytes, server->core->blob.email); !p)
        return std::unexpected(adapter_v1::from_v1_store(std::move(p.error())));
      if (label) {
        items.push_back(item(fmt::format("the {} key in the external {} blob store was overwritten in the v1 format; "
                                         "v0.16 sharing this store cannot load it, and a rollback writes v0.16's model "
                                         "back only with --allow-shared-deletes",
                                         object, *label),
                             object, model::Severity::Info, model::ReportCategory::Changed, false));
      }
      continue;
    }
    if (!label) {
      if (auto d = blobs.delete_blob(key_bytes(key)); !d) return std::unexpected(adapter_v1::from_v1_store(std::move(d.error())));
      continue;
    }
    auto present = blobs.get_blob_raw(key_bytes(key), v1::store::BlobRange::first_byte());
    if (!present) return std::unexpected(adapter_v1::from_v1_store(std::move(present.error())));
    if (!*present) continue;
    if (auto d = blobs.delete_blob(key_bytes(key)); !d) return std::unexpected(adapter_v1::from_v1_store(std::move(d.error())));
    items.push_back(item(fmt::format("the {} key in the external {} blob store was deleted; v0.16 and v1 sharing "
                                     "this store retrain it",
                                     object, *label),
                         object, model::Severity::Info, model::ReportCategory::Changed, false));
  }
  return items;
}

}  // namespace target_v1::global::spam
