#include "target_v1/dead/groupware_metadata.h"

#include <limits>

#include "adapter_v1/store_error.h"
#include "v1/common/storage/counter_ops.h"
#include "v1/common/storage/metadata.h"
#include "v1/store/archive.h"
#include "v1/store/assert_value.h"

namespace target_v1::dead {

model::Result<void> apply_update(const MetadataPlan& plan, v1::store::WriteBatch& batch, uint32_t document_id) {
  if (plan.outcome == MetadataPlan::Untouched || plan.outcome == MetadataPlan::Unchanged) return {};
  if (plan.outcome == MetadataPlan::Delete && !plan.previous_present) return {};

  v1::store::Bytes stored;
  if (plan.outcome == MetadataPlan::Store) {
    auto sealed = v1::store::Archive::seal(plan.container, std::numeric_limits<std::size_t>::max());
    if (!sealed) return std::unexpected(adapter_v1::from_v1_store(std::move(sealed.error())));
    stored = std::move(*sealed);
  }

  const auto account_before = batch.account();
  const uint8_t collection_before = batch.collection();
  const auto document_before = batch.document();
  batch.with_account_id(plan.principal_id);
  batch.with_collection(static_cast<uint8_t>(plan.collection));
  batch.with_document(document_id);
  const v1::store::ValueClass cls = v1::common::storage::kMetadataClass;
  if (plan.previous_present) {
    batch.emit_pending_for_key(cls, true);
    batch.assert_value(cls, v1::store::AssertValue::archive_check(plan.previous_check,
                                                                   v1::store::AssertValue::ArchiveForm::Plain));
  }
  const int64_t previous = plan.previous_present ? static_cast<int64_t>(plan.previous_size) : 0;
  const int64_t delta = static_cast<int64_t>(stored.size()) - previous;
  if (plan.outcome == MetadataPlan::Store) {
    batch.set(cls, std::move(stored));
  } else {
    batch.clear(cls);
  }
  if (delta != 0) {
    v1::common::storage::add(batch, v1::store::QuotaUsed{}, delta);
    if (plan.tenant) v1::common::storage::add(batch, v1::store::TenantQuotaUsed{*plan.tenant}, delta);
  }
  if (account_before && batch.account() != account_before) batch.with_account_id(*account_before);
  if (collection_before != 255 && batch.collection() != collection_before) batch.with_collection(collection_before);
  if (document_before && document_before->is_literal() && batch.document() != document_before) {
    batch.with_document(document_before->value);
  }
  return {};
}

}  // namespace target_v1::dead
