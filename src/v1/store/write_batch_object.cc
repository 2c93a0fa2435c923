// WriteBatch::write_object and WriteBatch::add: storing one account object
// with its quota and change-log bookkeeping.
//
//   write_object := [select account] [select collection] select document
//                   assert(p50: check | absent) (set p50 stored | clear p50)
//                   [restore selectors]
//   pending      := used quota (account) += new size - previous size
//                   [tenant used quota += the same]
//   change set   := item:      pair update of (parent, document) unless
//                              already inserted, updated or deleted
//                   container: update of document unless already inserted,
//                              updated or deleted
#include "generic/store/saturating_add.h"
#include "v1/store/archive.h"
#include "v1/store/write_batch.h"

namespace v1::store {
namespace {

constexpr uint8_t kObjectValueField = 50;
constexpr std::size_t kObjectCompressAt = 1024;

bool in_any_set(const ChangeSet& cs, std::initializer_list<ChangeSet::Set> sets, uint64_t id) {
  for (ChangeSet::Set s : sets) {
    if (cs[s].contains(id)) return true;
  }
  return false;
}

}  // namespace

uint8_t object_sync_collection(uint8_t collection) {
  static constexpr uint8_t kSync[14] = {0, 0, 1, 5, 6, 7, 10, 10, 2, 2, 3, 3, 4, 8};
  return collection < 14 ? kSync[collection] : 10;
}

WriteBatch& WriteBatch::add(ValueClass cls, int64_t amount) {
  if (auto key = pending_key_of(cls)) {
    PendingCounter& pending = counter(*key);
    const bool was_zero = pending.delta == 0;
    pending.delta = generic::store::saturating_add(pending.delta, amount);
    if (was_zero) count(cls.serialized_size() + 8, 1);
    return *this;
  }
  bytes_ += cls.serialized_size() + 8;
  ++op_count_;
  ops_.push_back(OpValue{std::move(cls), OpAdd{amount}});
  return *this;
}

Result<void> WriteBatch::write_object(const ObjectWrite& write, uint32_t document_id) {
  if (std::holds_alternative<std::monostate>(write.value)) return {};
  const Bytes* bytes = std::get_if<Bytes>(&write.value);
  if (bytes == nullptr && !write.previous_present) return {};

  std::optional<Bytes> stored;
  if (bytes != nullptr) {
    auto sealed = Archive::seal(*bytes, kObjectCompressAt);
    if (!sealed) return std::unexpected(std::move(sealed.error()));
    stored = std::move(*sealed);
  }

  const std::optional<uint32_t> earlier_account = account_;
  const uint8_t earlier_collection = collection_;
  const std::optional<DocumentRef> earlier_document = document_;

  with_account_id(write.account_id);
  with_collection(write.collection);
  with_document(document_id);

  const ValueClass cls = Property{kObjectValueField};
  emit_pending_for_key(cls, true);
  assert_value(cls, write.previous_present
                        ? AssertValue::archive_check(write.previous_check, AssertValue::ArchiveForm::Plain)
                        : AssertValue::absent());

  int64_t new_size = 0;
  if (stored) {
    new_size = static_cast<int64_t>(stored->size());
    set(cls, std::move(*stored));
  } else {
    clear(cls);
  }

  const int64_t previous_size = write.previous_present ? int64_t{write.previous_size} : 0;
  if (new_size != previous_size) {
    const int64_t delta = new_size - previous_size;
    add(QuotaUsed{}, delta);
    if (write.tenant_flag == 1) add(TenantQuotaUsed{write.tenant_id}, delta);
  }

  const uint8_t sync = object_sync_collection(write.collection);
  if (write.change_kind <= 3) {
    ChangeSet& cs = *change_set_for(sync);
    if (write.change_kind == 3) {
      const uint64_t id = cs.id_of(*document_, std::nullopt);
      if (!in_any_set(cs, {ChangeSet::kInserted, ChangeSet::kUpdated, ChangeSet::kDeleted}, id)) {
        if (!cs.extension) cs.extension.emplace();
        cs.extension->first.insert(id);
      }
    } else {
      std::optional<DocumentRef> parent;
      if (write.change_kind == 0) parent = DocumentRef::literal(write.parent_id);
      if (write.change_kind == 1) parent = DocumentRef::assigned(write.parent_id);
      const uint64_t id = cs.id_of(*document_, parent);
      if (!in_any_set(cs, {ChangeSet::kPairInserted, ChangeSet::kPairUpdated, ChangeSet::kPairDeleted}, id)) {
        if (!cs.extension) cs.extension.emplace();
        cs.extension->second.insert(id);
      }
    }
  }

  if (earlier_account && *earlier_account != write.account_id) with_account_id(*earlier_account);
  if (earlier_collection != 255 && earlier_collection != write.collection) with_collection(earlier_collection);
  if (earlier_document && *earlier_document != DocumentRef::literal(document_id)) {
    document_ = earlier_document;
    ops_.push_back(OpDocumentId{*earlier_document});
  }
  return {};
}

}  // namespace v1::store
