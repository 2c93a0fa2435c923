#include "v1/store/write_batch.h"

#include <algorithm>
#include <limits>

#include "platform/codec/fixed.h"
#include "platform/hash/xxh3.h"
#include "v1/store/subspace.h"
#include "v1/store/value_key.h"

namespace v1::store {
namespace {

using platform::codec::put_u64_be;

std::string key_string(const CounterKey& key) {
  Bytes b = key.bytes();
  return std::string(b.begin(), b.end());
}

// The owner id plus one as eight big-endian bytes (all 0xFF for the largest).
Bytes owner_successor(uint64_t owner) {
  Bytes out;
  put_u64_be(out, owner == std::numeric_limits<uint64_t>::max() ? owner : owner + 1);
  return out;
}

}  // namespace

// --- CounterKey -----------------------------------------------------------------------

ValueClass CounterKey::value_class() const {
  switch (kind) {
    case Kind::Account:
      if (usage_kind) return UsageByKind{*usage_kind};
      return QuotaUsed{};
    case Kind::Tenant:
      return TenantQuotaUsed{id};
    case Kind::Queue:
      if (queue_size) return QueueClass{QueueQuotaSize{queue_key}};
      return QueueClass{QueueQuotaCount{queue_key}};
  }
  return QuotaUsed{};
}

Bytes CounterKey::bytes() const {
  Bytes out;
  ValueKey::serialize(value_class(), out, id, 0, 0, false);
  return out;
}

// --- construction and selectors ---------------------------------------------------------

WriteBatch::WriteBatch() { ops_.reserve(32); }

WriteBatch& WriteBatch::with_account_id(uint32_t account_id) {
  if (account_ != account_id) {
    account_ = account_id;
    ops_.push_back(OpAccountId{account_id});
  }
  return *this;
}

WriteBatch& WriteBatch::with_collection(uint8_t collection) {
  if (collection_ != collection) {
    collection_ = collection;
    ops_.push_back(OpCollection{collection});
  }
  return *this;
}

WriteBatch& WriteBatch::with_document(uint32_t document_id) {
  document_ = DocumentRef::literal(document_id);
  ops_.push_back(OpDocumentId{*document_});
  return *this;
}

uint32_t WriteBatch::with_new_documents(uint32_t count) {
  const uint32_t slot = next_slot_;
  next_slot_ += count;
  id_requests_.push_back(IdRequest{0, selected_account(), collection_, 0, slot, count});
  document_ = DocumentRef::assigned(slot);
  ops_.push_back(OpDocumentId{*document_});
  return slot;
}

uint32_t WriteBatch::request_document_scoped_ids(uint32_t count) {
  const uint32_t slot = next_slot_;
  next_slot_ += count;
  const uint32_t document = document_ && document_->is_literal() ? document_->value : 0;
  id_requests_.push_back(IdRequest{1, selected_account(), 0, document, slot, count});
  return slot;
}

Result<DocumentRef> WriteBatch::current_document() const {
  if (!document_) {
    return std::unexpected(Error(trc::StoreEvent::UnexpectedError)
                               .caused_by(TW_TRC_LOCATION)
                               .reason("No document is set for a document task."));
  }
  return *document_;
}

// --- pending counters ---------------------------------------------------------------------

std::optional<CounterKey> WriteBatch::pending_key_of(const ValueClass& cls) const {
  if (cls.get_if<QuotaUsed>()) return CounterKey::account(selected_account());
  if (const auto* u = cls.get_if<UsageByKind>()) return CounterKey::account(selected_account(), u->kind);
  if (const auto* t = cls.get_if<TenantQuotaUsed>()) return CounterKey::tenant(t->tenant_id);
  if (const auto* q = cls.get_if<QueueClass>()) {
    if (const auto* c = std::get_if<QueueQuotaCount>(q)) return CounterKey::queue(false, c->key);
    if (const auto* s = std::get_if<QueueQuotaSize>(q)) return CounterKey::queue(true, s->key);
  }
  return std::nullopt;
}

PendingCounter* WriteBatch::find_pending(const CounterKey& key) {
  if (!pending_index_.empty()) {
    auto it = pending_index_.find(key_string(key));
    return it == pending_index_.end() ? nullptr : &pending_[it->second];
  }
  for (auto& p : pending_) {
    if (p.key == key) return &p;
  }
  return nullptr;
}

void WriteBatch::rebuild_pending_index() {
  pending_index_.clear();
  if (pending_.size() < 16) return;
  for (std::size_t i = 0; i < pending_.size(); ++i) pending_index_.emplace(key_string(pending_[i].key), i);
}

PendingCounter& WriteBatch::counter(const CounterKey& key) {
  if (PendingCounter* p = find_pending(key)) return *p;
  pending_.push_back(PendingCounter{key});
  if (pending_.size() == 16) {
    rebuild_pending_index();
  } else if (!pending_index_.empty()) {
    pending_index_.emplace(key_string(key), pending_.size() - 1);
  }
  return pending_.back();
}

void WriteBatch::drop_pending(const ValueClass& cls) {
  auto key = pending_key_of(cls);
  if (!key) return;
  if (PendingCounter* p = find_pending(*key)) {
    p->delta = 0;
    p->clear = false;
    p->limited = false;
  }
}

void WriteBatch::emit_pending_for_key(const ValueClass& cls, bool keep) {
  auto key = pending_key_of(cls);
  if (!key) return;
  PendingCounter* p = find_pending(*key);
  if (p == nullptr) return;
  const int64_t delta = std::exchange(p->delta, 0);
  const bool clear = std::exchange(p->clear, false);
  p->limited = false;
  if (!keep) return;
  if (clear) ops_.push_back(OpValue{cls, OpClear{}});
  if (delta != 0) ops_.push_back(OpValue{cls, OpAdd{delta}});
}

void WriteBatch::emit_pending() {
  if (pending_.empty()) return;
  std::vector<std::pair<Bytes, std::size_t>> order;
  order.reserve(pending_.size());
  for (std::size_t i = 0; i < pending_.size(); ++i) order.emplace_back(pending_[i].key.bytes(), i);
  std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return key_less(a.first, b.first); });

  std::vector<PendingCounter> kept;
  for (const auto& [bytes, i] : order) {
    PendingCounter& p = pending_[i];
    const int64_t delta = std::exchange(p.delta, 0);
    const bool clear = std::exchange(p.clear, false);
    if (p.limited) kept.push_back(p);
    if (delta == 0 && !clear) continue;
    const bool limit_kind = p.key.kind != CounterKey::Kind::Tenant;
    if (p.limited && limit_kind && !clear && delta > 0) {
      limited_.push_back(QuotaUpdate{delta, p.limit, p.key});
      continue;
    }
    if (p.key.kind == CounterKey::Kind::Account && account_ != p.key.id) {
      account_ = p.key.id;
      ops_.push_back(OpAccountId{p.key.id});
    }
    const ValueClass cls = p.key.value_class();
    if (clear) ops_.push_back(OpValue{cls, OpClear{}});
    if (delta != 0) ops_.push_back(OpValue{cls, OpAdd{delta}});
  }
  pending_ = std::move(kept);
  rebuild_pending_index();
}

// --- values -------------------------------------------------------------------------------

WriteBatch& WriteBatch::set(ValueClass cls, Bytes value) {
  drop_pending(cls);
  bytes_ += value.size() + cls.serialized_size();
  ++op_count_;
  ops_.push_back(OpValue{std::move(cls), OpSet{std::move(value)}});
  return *this;
}

WriteBatch& WriteBatch::set_archived(Bytes payload, bool with_number) {
  const uint32_t check = static_cast<uint32_t>(platform::hash::xxh3_64(payload));
  const auto slot = static_cast<uint32_t>(payload.size() + 4);
  platform::codec::put_u32_be(payload, check);
  if (with_number) payload.insert(payload.end(), 8, 0);
  payload.push_back(with_number ? 0xE0 : 0xA0);
  last_check = check;
  const ValueClass cls = Property{50};
  bytes_ += cls.serialized_size() + payload.size();
  ++op_count_;
  if (with_number) {
    ops_.emplace_back(std::in_place_type<OpValue>, cls,
                      ValueOp(std::in_place_type<OpSetPatched>, std::move(payload), std::vector<Patch>{Patch{2, 0, 0, slot}}));
  } else {
    ops_.emplace_back(std::in_place_type<OpValue>, cls, ValueOp(std::in_place_type<OpSet>, std::move(payload)));
  }
  return *this;
}

WriteBatch& WriteBatch::push_value(ValueClass cls, ValueOp op, std::size_t size_estimate) {
  drop_pending(cls);
  bytes_ += size_estimate + cls.serialized_size();
  ++op_count_;
  ops_.push_back(OpValue{std::move(cls), std::move(op)});
  return *this;
}

WriteBatch& WriteBatch::assert_value(ValueClass cls, AssertValue assertion) {
  ++op_count_;
  ops_.push_back(OpAssertValue{std::move(cls), assertion});
  return *this;
}

WriteBatch& WriteBatch::clear(ValueClass cls) {
  drop_pending(cls);
  bytes_ += cls.serialized_size();
  ++op_count_;
  ops_.push_back(OpValue{std::move(cls), OpClear{}});
  return *this;
}

WriteBatch& WriteBatch::add_one(ValueClass cls) {
  drop_pending(cls);
  bytes_ += cls.serialized_size() + 16;
  ++op_count_;
  ops_.push_back(OpValue{std::move(cls), OpAddAndGet{1}});
  return *this;
}

WriteBatch& WriteBatch::index(uint8_t field, Bytes value, bool set) {
  bytes_ += value.size() + 12;
  ++op_count_;
  ops_.push_back(OpIndex{field, std::move(value), set});
  return *this;
}

WriteBatch& WriteBatch::clear_grant(uint32_t grantee) {
  bytes_ += 12;
  ++op_count_;
  ops_.push_back(OpValue{AccessGrant{grantee}, OpClear{}});
  return *this;
}

WriteBatch& WriteBatch::delete_range(uint8_t subspace, Bytes from, Bytes to) {
  if (subspace == kSubspaceCounter) {
    for (auto& p : pending_) {
      const Bytes key = p.key.bytes();
      if (!key_less(key, from) && key_less(key, to)) {
        p.delta = 0;
        p.limited = false;
      }
    }
  }
  bytes_ += from.size() + to.size();
  ++op_count_;
  ops_.push_back(OpDeleteRange{subspace, std::move(from), std::move(to)});
  return *this;
}

// --- internal-report index entries -----------------------------------------------------------

WriteBatch& WriteBatch::push_indexed_entries(uint64_t owner_id, uint8_t kind,
                                             const std::vector<std::pair<uint64_t, Bytes>>& entries,
                                             std::string_view text, const std::vector<TextCount>& counts) {
  for (const auto& [id, value] : entries) {
    Bytes key{0xFF, 0x00, kind};
    put_u64_be(key, owner_id);
    put_u64_be(key, id);
    bytes_ += value.size() + 19;
    ++op_count_;
    ops_.emplace_back(std::in_place_type<OpValue>, ValueClass(Raw{std::move(key), 'h'}), ValueOp(std::in_place_type<OpSet>, value));
  }
  for (const auto& c : counts) {
    if (c.count == 0 || c.end < c.begin || c.end > text.size()) continue;
    Bytes key{0x07};
    put_u64_be(key, owner_id);
    key.insert(key.end(), text.begin() + static_cast<std::ptrdiff_t>(c.begin),
               text.begin() + static_cast<std::ptrdiff_t>(c.end));
    const int64_t delta =
        static_cast<int64_t>(std::min<uint64_t>(c.count, std::numeric_limits<int64_t>::max()));
    bytes_ += key.size() + 8;
    ++op_count_;
    ops_.emplace_back(std::in_place_type<OpValue>, ValueClass(Raw{std::move(key), 'n'}), ValueOp(std::in_place_type<OpAdd>, delta));
  }
  return *this;
}

WriteBatch& WriteBatch::clear_indexed_entries(uint64_t owner_id, uint8_t kind) {
  Bytes from{0x07};
  put_u64_be(from, owner_id);
  Bytes to{0x07};
  const Bytes next = owner_successor(owner_id);
  to.insert(to.end(), next.begin(), next.end());
  delete_range('n', std::move(from), std::move(to));
  if (kind == 'q') {
    Bytes hfrom{0xFF, 0x00, 'q'};
    put_u64_be(hfrom, owner_id);
    Bytes hto{0xFF, 0x00, 'q'};
    hto.insert(hto.end(), next.begin(), next.end());
    delete_range('h', std::move(hfrom), std::move(hto));
  }
  return *this;
}

ValueClass report_unique_class(uint16_t object_type, std::string_view text, std::optional<uint64_t> optional,
                               uint64_t number) {
  Bytes value(text.begin(), text.end());
  value.push_back(0x00);
  if (optional) put_u64_be(value, *optional);
  put_u64_be(value, number);
  return RegistryClass{RegistryUnique{object_type, 272, std::move(value)}};
}

// --- chunks ----------------------------------------------------------------------------------

void WriteBatch::sort_pending() {
  const std::size_t id_from = commit_points_.empty() ? 0 : commit_points_.back().id_requests;
  const std::size_t changed_from = commit_points_.empty() ? 0 : commit_points_.back().changed;
  std::sort(id_requests_.begin() + static_cast<std::ptrdiff_t>(id_from), id_requests_.end(),
            [](const IdRequest& a, const IdRequest& b) {
              const uint32_t sa = a.kind == 0 ? a.collection : a.document_id;
              const uint32_t sb = b.kind == 0 ? b.collection : b.document_id;
              return std::tie(a.kind, a.account_id, sa, a.slot) < std::tie(b.kind, b.account_id, sb, b.slot);
            });
  std::sort(changed_.begin() + static_cast<std::ptrdiff_t>(changed_from), changed_.end(),
            [](const ChangeIdRequest& a, const ChangeIdRequest& b) {
              return std::tie(a.account_id, a.collection) < std::tie(b.account_id, b.collection);
            });
}

void WriteBatch::commit_point() {
  serialize_changes();
  emit_pending();
  sort_pending();
  commit_points_.push_back(CommitPoint{ops_.size(), id_requests_.size(), changed_.size(), limited_.size()});
  bytes_ = 0;
  op_count_ = 0;
  search_marker = {255, 0};
  if (account_) ops_.push_back(OpAccountId{*account_});
  if (collection_ != 255) ops_.push_back(OpCollection{collection_});
}

}  // namespace v1::store
