#include "v1/services/task_manager/destroy_account.h"

#include <optional>
#include <utility>
#include <vector>

#include "v1/email/index_items.h"
#include "v1/email/metadata_row.h"
#include "v1/groupware/stored_objects.h"
#include "v1/store/archive.h"

namespace v1::services::task_manager::destroy_account {
namespace {

using v1::store::BlobHash;
using v1::store::ByteView;
using v1::store::Error;
using v1::store::Result;

constexpr uint8_t kEmailCollection = 0;
constexpr uint8_t kSieveCollection = 5;
constexpr uint8_t kFileNodeCollection = 12;
// The stored tag of a file node holding file content.
constexpr uint8_t kFileContentTag = 1;

struct UnlinkPass {
  const v1::store::Store& store;
  uint32_t account_id = 0;
  bool paged = false;
  v1::store::WriteBatch batch;
  std::vector<std::pair<uint32_t, BlobHash>> page;
};

uint32_t unlink_document_id(ByteView key) {
  const auto tail = key.subspan(key.size() - 4);
  return uint32_t{tail[0]} << 24 | uint32_t{tail[1]} << 16 | uint32_t{tail[2]} << 8 | tail[3];
}

Error with_scan_context(Error e, uint32_t account_id, uint8_t collection, std::string_view location) {
  return std::move(e)
      .caused_by(TW_TRC_LOCATION)
      .ctx(v1::trc::Key::AccountId, v1::trc::Value::uint(account_id))
      .ctx(v1::trc::Key::Collection, v1::trc::Value::uint(collection))
      .caused_by(location);
}

// The blob hash a row yields, if any.
Result<std::optional<BlobHash>> unlink_hash_of(uint8_t collection, ByteView value) {
  if (collection == kEmailCollection) {
    auto row = v1::email::MetadataRow::unarchive(value);
    if (!row) return std::unexpected(std::move(row.error()));
    auto metadata = row->check_archived();
    if (!metadata) return std::unexpected(std::move(metadata.error()));
    return std::optional<BlobHash>(metadata->blob_hash());
  }
  auto archive = v1::store::Archive::unpack(value);
  if (!archive) return std::unexpected(std::move(archive.error()));
  if (collection == kSieveCollection) {
    auto script = v1::email::ArchivedSieveScript::view(archive->payload);
    if (!script) return std::unexpected(std::move(script.error()));
    return std::optional<BlobHash>(script->blob_hash());
  }
  auto node = v1::groupware::ArchivedFileNode::view(archive->payload);
  if (!node) return std::unexpected(std::move(node.error()));
  // Only a node holding file content (tag 1) references a blob.
  if (node->kind_tag() != kFileContentTag) return std::optional<BlobHash>();
  return std::optional<BlobHash>(node->blob_hash());
}

Result<void> unlink_commit(UnlinkPass& pass) {
  auto committed = pass.store.commit(pass.batch);
  if (!committed) return std::unexpected(std::move(committed.error()).caused_by(TW_TRC_LOCATION));
  pass.batch = v1::store::WriteBatch();
  pass.batch.with_account_id(pass.account_id);
  return {};
}

Result<void> unlink_page(UnlinkPass& pass, uint8_t collection) {
  for (const auto& [document, hash] : pass.page) {
    if (pass.batch.bytes() > kUnlinkBytes || pass.batch.op_count() > kUnlinkOps) {
      if (auto committed = unlink_commit(pass); !committed) return committed;
    }
    if (pass.batch.collection() != collection) pass.batch.with_collection(collection);
    pass.batch.with_document(document);
    v1::store::BlobLink link;
    link.hash = hash;
    link.target = v1::store::BlobLink::Target::Document;
    pass.batch.clear(link);
  }
  pass.page.clear();
  return {};
}

// Scans one collection's rows page by page and unlinks each page.
Result<void> unlink_collection(UnlinkPass& pass, uint8_t subspace, uint8_t collection, uint8_t field,
                               std::string_view location) {
  uint32_t start = 0;
  while (true) {
    v1::store::IterateParams params;
    params.subspace = subspace;
    params.begin = v1::store::ValueKey{pass.account_id, collection, start, v1::store::Property{field}}.serialize();
    params.end = v1::store::ValueKey{pass.account_id, collection, UINT32_MAX, v1::store::Property{field}}.serialize();
    if (pass.paged) params.limit = kPageRows;
    std::size_t rows = 0;
    uint32_t last = 0;
    auto scanned = pass.store.iterate(params, [&](ByteView key, ByteView value) -> Result<bool> {
      if (key.size() < 4) return std::unexpected(Error(v1::trc::StoreEvent::DataCorruption).caused_by(TW_TRC_LOCATION));
      last = unlink_document_id(key);
      auto hash = unlink_hash_of(collection, value);
      if (!hash) return std::unexpected(std::move(hash.error()));
      if (*hash) pass.page.emplace_back(last, **hash);
      ++rows;
      return !(pass.paged && rows >= kPageRows);
    });
    if (!scanned) return std::unexpected(with_scan_context(std::move(scanned.error()), pass.account_id, collection, location));
    const bool more = pass.paged && rows == kPageRows && last < UINT32_MAX;
    if (auto unlinked = unlink_page(pass, collection); !unlinked) return unlinked;
    if (!more) return {};
    start = last + 1;
  }
}

}  // namespace

Result<void> scan(const v1::store::Store& store, uint32_t account_id) {
  UnlinkPass pass{store, account_id, store.kind() == v1::store::StoreKind::Postgres, {}, {}};
  pass.batch.with_account_id(account_id);
  if (auto done = unlink_collection(pass, 'c', kEmailCollection, 71, "destroy_account e-mail scan"); !done) return done;
  for (const uint8_t collection : {kFileNodeCollection, kSieveCollection}) {
    if (auto done = unlink_collection(pass, 'p', collection, 50, "destroy_account archived-object scan"); !done) {
      return done;
    }
  }
  if (pass.batch.op_count() == 0) return {};
  auto committed = store.commit(pass.batch);
  if (!committed) return std::unexpected(std::move(committed.error()).caused_by(TW_TRC_LOCATION));
  return {};
}

}  // namespace v1::services::task_manager::destroy_account
