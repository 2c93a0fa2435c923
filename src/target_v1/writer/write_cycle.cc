// The write cycle the object writers share: the object batch, its cut into
// transactions, the existing-value read and check, and the index items of
// new and updated objects.
#include <algorithm>
#include <limits>

#include "adapter_v1/store_error.h"
#include "target_v1/write_context.h"
#include "v1/store/value_key.h"

namespace target_v1::writer {
namespace {

using v1::common::storage::IndexBuilder;
using v1::common::storage::IndexItem;
using v1::common::storage::IndexValue;
namespace item = v1::common::storage::item;

constexpr uint8_t kValueField = 50;

v1::store::AssertValue::ArchiveForm assert_form_of(const v1::store::Archive& stored) {
  switch (stored.form) {
    case 0:
      return v1::store::AssertValue::ArchiveForm::WithNumber;
    case 1:
      return v1::store::AssertValue::ArchiveForm::Plain;
    default:
      return v1::store::AssertValue::ArchiveForm::NoCheck;
  }
}

// The account's change log is copied from the source with the source's
// change ids; the changes the store would log for the object writes would
// be extra rows under ids the source never used. Each cut of the batch and
// its final commit therefore write no change-log rows.
void cut_without_change_log(ObjectWriteBatch& batch) {
  batch.batch.discard_changes = true;
  batch.batch.commit_point();
}

// Item bytes compare by their content alone.
bool same_item_bytes(const IndexValue& a, const IndexValue& b) { return a.to_bytes() == b.to_bytes(); }

}  // namespace

ObjectWriteBatch new_batch(std::optional<uint64_t> byte_budget, uint32_t account_id) {
  ObjectWriteBatch out;
  if (byte_budget) out.budget = std::max<uint64_t>(*byte_budget, 1);
  out.batch.with_account_id(account_id);
  return out;
}

void finish_object(ObjectWriteBatch& batch, uint64_t weight) {
  ++batch.finished;
  batch.weight = weight > std::numeric_limits<uint64_t>::max() - batch.weight ? std::numeric_limits<uint64_t>::max()
                                                                              : batch.weight + weight;
  if (batch.weight >= batch.budget) {
    cut_without_change_log(batch);
    batch.weight = 0;
  } else if (batch.batch.is_large()) {
    cut_without_change_log(batch);
  }
}

model::Result<void> commit(const v1::store::Store& store, ObjectWriteBatch& batch) {
  if (batch.finished == 0) return {};
  batch.batch.discard_changes = true;
  auto done = store.commit(batch.batch);
  if (!done) return std::unexpected(adapter_v1::from_v1_store(std::move(done.error())));
  return {};
}

model::Result<std::optional<v1::store::Archive>> read_existing(const WriteContext& context,
                                                               model::Collection collection, uint32_t document_id) {
  if (context.existing == 0) return std::optional<v1::store::Archive>();
  auto read = context.store.get_archive(v1::store::ValueKey{context.account_id, static_cast<uint8_t>(collection),
                                                            document_id, v1::store::Property{kValueField}});
  if (!read) return std::unexpected(adapter_v1::from_v1_store(std::move(read.error())));
  return std::move(*read);
}

void select_object(ObjectWriteBatch& batch, model::Collection collection, uint32_t document_id) {
  batch.batch.with_collection(static_cast<uint8_t>(collection));
  batch.batch.with_document(document_id);
}

model::Result<v1::store::ArchivedRef> open_existing(v1::store::Archive stored, std::size_t root_size,
                                                    const v1::store::PayloadCheck& validate) {
  auto opened = v1::store::access(std::move(stored), root_size, validate);
  if (!opened) return std::unexpected(adapter_v1::from_v1_store(std::move(opened.error()).caused_by(TW_TRC_LOCATION)));
  return std::move(*opened);
}

void assert_existing(ObjectWriteBatch& batch, const v1::store::Archive& stored) {
  const v1::store::ValueClass cls = v1::store::Property{kValueField};
  batch.batch.emit_pending_for_key(cls, true);
  batch.batch.assert_value(cls, v1::store::AssertValue::archive_check(stored.check, assert_form_of(stored)));
}

void insert_index_items(ObjectWriteBatch& batch, const Principal& principal, std::vector<IndexItem> items) {
  for (auto& i : items) IndexBuilder::apply_item(batch.batch, std::move(i), principal.id, principal.tenant, true);
}

void update_index_items(ObjectWriteBatch& batch, const Principal& principal, std::vector<IndexItem> stored,
                        std::vector<IndexItem> updated) {
  const std::size_t n = std::min(stored.size(), updated.size());
  for (std::size_t i = 0; i < n; ++i) {
    IndexItem& old_item = stored[i];
    IndexItem& new_item = updated[i];
    if (index_items_equal(old_item, new_item)) {
      if (const auto* c = std::get_if<item::LogContainer>(&old_item)) {
        batch.batch.log_update_document(c->sync_collection);
      } else if (const auto* l = std::get_if<item::LogItem>(&old_item)) {
        batch.batch.log_update(l->sync_collection, l->prefix);
      }
      continue;
    }
    if (old_item.index() == new_item.index() && !std::holds_alternative<item::LogContainer>(old_item)) {
      IndexBuilder::merge_item(batch.batch, std::move(old_item), std::move(new_item), principal.id, principal.tenant);
    } else {
      // Items the builder cannot merge (another kind, or a container of
      // another change-log collection) are removed and inserted.
      IndexBuilder::apply_item(batch.batch, std::move(old_item), principal.id, principal.tenant, false);
      IndexBuilder::apply_item(batch.batch, std::move(new_item), principal.id, principal.tenant, true);
    }
  }
}

bool index_items_equal(const IndexItem& a, const IndexItem& b) {
  if (a.index() != b.index()) return false;
  if (const auto* x = std::get_if<item::Index>(&a)) {
    const auto& y = std::get<item::Index>(b);
    return x->field == y.field && same_item_bytes(x->value, y.value);
  }
  if (const auto* x = std::get_if<item::Value>(&a)) {
    const auto& y = std::get<item::Value>(b);
    return x->value_class == y.value_class && same_item_bytes(x->value, y.value);
  }
  // Every other kind holds plain fields, equal member by member (lists
  // position by position).
  return a == b;
}

model::ReportItem report_item(model::Collection collection, uint32_t document_id, std::string message,
                              model::ReportCategory category, model::Severity severity,
                              std::optional<model::Explanation> explanation) {
  model::ReportItem out;
  out.message = std::move(message);
  out.explanation = std::move(explanation);
  out.object = model::ReportObject::document(collection, document_id);
  out.category = category;
  out.severity = severity;
  return out;
}

}  // namespace target_v1::writer
