#include "v016/common/storage/index/index_builder.h"

#include <algorithm>
#include <atomic>
#include <chrono>

#include "generic/trc/location.h"
#include "platform/codec/fixed.h"
#include "platform/try.h"
#include "generic/registry/types/datetime.h"
#include "v016/registry/object.h"
#include "v016/registry/schema.h"

namespace v016::common::storage::index {
namespace {

using v016::store::Bytes;
using v016::store::Operation;
using v016::store::Result;
using v016::store::ValueClass;
using v016::store::WriteBatch;

constexpr uint64_t kIdEpochSeconds = 1632280000;
constexpr uint8_t kNoCollectionInRecord = 14;
// The size estimates of index entries and access-control keys.
constexpr uint64_t kIndexKeyBytes = 12;
constexpr uint64_t kAclSetBytes = 20;
constexpr uint64_t kAclClearBytes = 12;
constexpr uint64_t kCounterBytes = 8;

std::atomic<uint64_t> g_notification_sequence{0};
std::atomic<uint16_t> g_notification_node{1};

Bytes view_bytes(const IndexKey& key) { return Bytes(key.view().begin(), key.view().end()); }

void push_index(WriteBatch& batch, uint8_t field, const IndexKey& key, bool set) {
  Bytes bytes = view_bytes(key);
  const uint64_t size = bytes.size() + kIndexKeyBytes;
  batch.push(Operation::Index{field, std::move(bytes), set}, size, 1);
}

void add_quota(WriteBatch& batch, int64_t amount, std::optional<uint32_t> tenant) {
  const ValueClass account = ValueClass::AccountQuota{};
  batch.push(Operation::Value{account, v016::store::ValueChange::AddCounter{amount}},
             account.serialized_size() + kCounterBytes, 1);
  if (tenant) {
    const ValueClass t = ValueClass::TenantQuota{*tenant};
    batch.push(Operation::Value{t, v016::store::ValueChange::AddCounter{amount}}, t.serialized_size() + kCounterBytes,
               1);
  }
}

ValueClass blob_link(const BlobLink& blob) { return ValueClass::Blob{blob.hash, ValueClass::Blob::Document{}}; }

void set_acl(WriteBatch& batch, uint32_t grantee, uint64_t rights) {
  Bytes value;
  platform::codec::put_u64_be(value, rights);
  batch.push(Operation::Value{ValueClass::Acl{grantee}, v016::store::ValueChange::Set{std::move(value)}}, kAclSetBytes,
             1);
}

void clear_acl(WriteBatch& batch, uint32_t grantee) {
  batch.push(Operation::Value{ValueClass::Acl{grantee}, v016::store::ValueChange::Delete{}}, kAclClearBytes, 1);
}

void notify(WriteBatch& batch, uint64_t id, uint32_t grantee, uint32_t changed_by, uint64_t old_rights,
            uint64_t new_rights) {
  Bytes record;
  record.reserve(29);
  platform::codec::put_u32_be(record, batch.current_account().value_or(0));
  platform::codec::put_u32_be(record, batch.current_document().value_or(0));
  const uint8_t collection = batch.current_collection();
  record.push_back(collection == WriteBatch::kNoCollection ? kNoCollectionInRecord : collection);
  platform::codec::put_u32_be(record, changed_by);
  platform::codec::put_u64_be(record, old_rights);
  platform::codec::put_u64_be(record, new_rights);
  batch.log_share_notification(id, grantee, std::move(record));
}

const AclGrant* find_grant(const std::vector<AclGrant>& grants, uint32_t account_id) {
  for (const auto& g : grants) {
    if (g.account_id == account_id) return &g;
  }
  return nullptr;
}

// The time-ordered task id and the scheduling time of a new task.
uint64_t indexing_task_time() {
  const auto now = generic::registry::types::now_seconds();
  return now < 0 ? 0 : static_cast<uint64_t>(now);
}

void add_changed_properties(WriteBatch& batch, uint8_t collection, const std::vector<uint32_t>& ids) {
  for (uint32_t id : ids) batch.log_child_update(collection, id);
}

// The pair step: turns `a`'s contribution into `b`'s. REQUIRES: a != b, same kind.
Result<void> apply_pair(WriteBatch& batch, const IndexItem& a, const IndexItem& b, uint32_t changed_by,
                        std::optional<uint32_t> tenant) {
  switch (a.index()) {
    case 0: {
      const auto& x = std::get<IndexEntry>(a);
      const auto& y = std::get<IndexEntry>(b);
      if (!x.key.empty()) push_index(batch, x.field, x.key, false);
      if (!y.key.empty()) push_index(batch, x.field, y.key, true);
      return {};
    }
    case 1: {
      const auto& x = std::get<ValueEntry>(a);
      const auto& y = std::get<ValueEntry>(b);
      const bool same_class = x.cls.v.index() == y.cls.v.index() &&
                              v016::store::ValueKey::serialize_key(x.cls, 0, 0, 0) ==
                                  v016::store::ValueKey::serialize_key(y.cls, 0, 0, 0);
      if (same_class) {
        if (x.key == y.key) return {};
        if (y.key.is_none()) {
          batch.clear(x.cls);
        } else {
          batch.set(y.cls, view_bytes(y.key));
        }
        return {};
      }
      batch.clear(x.cls);
      batch.set(y.cls, view_bytes(y.key));
      return {};
    }
    case 2: return schedule_indexing_task(batch, std::get<SearchIndex>(a).index, true);
    case 3:
      batch.clear(blob_link(std::get<BlobLink>(a)));
      batch.set(blob_link(std::get<BlobLink>(b)), {});
      return {};
    case 4:
      add_quota(batch, int64_t{std::get<Quota>(b).used} - int64_t{std::get<Quota>(a).used}, tenant);
      return {};
    case 5: return {};
    case 6: {
      const auto& x = std::get<LogContainerProperty>(a);
      const auto& y = std::get<LogContainerProperty>(b);
      for (uint32_t id : x.ids) {
        if (std::find(y.ids.begin(), y.ids.end(), id) == y.ids.end()) batch.log_child_update(x.collection, id);
      }
      for (uint32_t id : y.ids) {
        if (std::find(x.ids.begin(), x.ids.end(), id) == x.ids.end()) batch.log_child_update(x.collection, id);
      }
      return {};
    }
    case 7: {
      const auto& x = std::get<LogItem>(a);
      batch.log_delete(x.collection, x.prefix);
      batch.log_insert(x.collection, std::get<LogItem>(b).prefix);
      return {};
    }
    default: {
      const auto& x = std::get<Acl>(a).grants;
      const auto& y = std::get<Acl>(b).grants;
      if (x.empty() && y.empty()) return {};
      const uint64_t id = share_notification_id();
      for (const auto& g : x) {
        if (!find_grant(y, g.account_id)) {
          clear_acl(batch, g.account_id);
          notify(batch, id, g.account_id, changed_by, g.rights, 0);
        }
      }
      for (const auto& g : y) {
        const AclGrant* before = find_grant(x, g.account_id);
        if (!before || before->rights != g.rights) {
          set_acl(batch, g.account_id, g.rights);
          notify(batch, id, g.account_id, changed_by, before ? before->rights : 0, g.rights);
        }
      }
      return {};
    }
  }
}

}  // namespace

v016::store::Result<void> schedule_indexing_task(WriteBatch& batch, uint8_t index, bool set,
                                                 std::optional<uint64_t> at) {
  const auto account = batch.current_account();
  const auto document = batch.current_document();
  if (!account || !document || index >= v016::registry::schema::IndexDocumentType::kCount) {
    return std::unexpected(v016::store::Error(v016::trc::StoreEvent::UnexpectedError)
                               .details("search-indexing task without an account, a document or a known type")
                               .caused_by(TW_TRC_LOCATION));
  }
  namespace schema = v016::registry::schema;
  // The task union holds every variant's body side by side: keep it on the heap.
  auto task = std::make_unique<schema::Task>();
  task->variant = set ? schema::Task::kIndexDocument : schema::Task::kUnindexDocument;
  schema::TaskIndexDocument& body = set ? task->indexDocument : task->unindexDocument;
  body.documentType = index;
  body.accountId = *account;
  body.documentId = *document;
  const uint64_t now = at ? *at : indexing_task_time();
  body.status.variant = schema::TaskStatus::kPending;
  body.status.pending.createdAt = static_cast<int64_t>(now);
  body.status.pending.due = static_cast<int64_t>(now);
  const uint16_t variant = task->variant;
  const auto object = v016::registry::Object::from(std::move(*task));
  // A given time also fixes the id: its milliseconds and this node, sequence 0.
  const uint64_t task_id = !at                         ? share_notification_id()
                           : *at < kIdEpochSeconds      ? 0
                                                        : ((*at - kIdEpochSeconds) * 1000) << 21 |
                                                              (g_notification_node.load(std::memory_order_relaxed) & 0x1FF);
  batch.schedule_task(task_id, now, variant, object.encode());
  return {};
}

uint64_t share_notification_id() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const int64_t ms = std::chrono::duration_cast<std::chrono::milliseconds>(now).count() -
                     static_cast<int64_t>(kIdEpochSeconds) * 1000;
  const uint64_t sequence = g_notification_sequence.fetch_add(1, std::memory_order_relaxed);
  if (ms < 0) return 0;
  return (static_cast<uint64_t>(ms) << 21) | ((sequence & 0xFFF) << 9) |
         (g_notification_node.load(std::memory_order_relaxed) & 0x1FF);
}

void set_share_notification_node(uint16_t node) { g_notification_node.store(node, std::memory_order_relaxed); }

Result<void> IndexBuilder::apply_item(WriteBatch& batch, const IndexItem& item, uint32_t changed_by,
                                      std::optional<uint32_t> tenant, bool set) {
  switch (item.index()) {
    case 0: {
      const auto& e = std::get<IndexEntry>(item);
      if (!e.key.empty()) push_index(batch, e.field, e.key, set);
      return {};
    }
    case 1: {
      const auto& v = std::get<ValueEntry>(item);
      if (v.key.is_none()) return {};
      if (set) {
        batch.set(v.cls, view_bytes(v.key));
      } else {
        batch.clear(v.cls);
      }
      return {};
    }
    case 2: return schedule_indexing_task(batch, std::get<SearchIndex>(item).index, set);
    case 3:
      if (set) {
        batch.set(blob_link(std::get<BlobLink>(item)), {});
      } else {
        batch.clear(blob_link(std::get<BlobLink>(item)));
      }
      return {};
    case 4: {
      const int64_t used = std::get<Quota>(item).used;
      add_quota(batch, set ? used : -used, tenant);
      return {};
    }
    case 5: {
      const uint8_t collection = std::get<LogContainer>(item).collection;
      if (set) {
        batch.log_container_insert(collection);
      } else {
        batch.log_container_delete(collection);
      }
      return {};
    }
    case 6: {
      const auto& p = std::get<LogContainerProperty>(item);
      add_changed_properties(batch, p.collection, p.ids);
      return {};
    }
    case 7: {
      const auto& l = std::get<LogItem>(item);
      if (set) {
        batch.log_insert(l.collection, l.prefix);
      } else {
        batch.log_delete(l.collection, l.prefix);
      }
      return {};
    }
    default: {
      const auto& grants = std::get<Acl>(item).grants;
      if (grants.empty()) return {};
      const uint64_t id = share_notification_id();
      for (const auto& g : grants) {
        if (set) {
          set_acl(batch, g.account_id, g.rights);
          notify(batch, id, g.account_id, changed_by, 0, g.rights);
        } else {
          clear_acl(batch, g.account_id);
          notify(batch, id, g.account_id, changed_by, g.rights, 0);
        }
      }
      return {};
    }
  }
}

Result<void> IndexBuilder::build(WriteBatch& batch) && {
  if (!current) {
    for (const auto& item : *changed) TW_CHECK(apply_item(batch, item, changed_by, tenant, true));
    return {};
  }
  if (!changed) {
    for (const auto& item : *current) TW_CHECK(apply_item(batch, item, changed_by, tenant, false));
    return {};
  }
  const std::size_t n = std::min(current->size(), changed->size());
  for (std::size_t i = 0; i < n; ++i) {
    const IndexItem& a = (*current)[i];
    const IndexItem& b = (*changed)[i];
    if (a == b) {
      if (const auto* c = std::get_if<LogContainer>(&a)) batch.log_container_update(c->collection);
      continue;
    }
    TW_CHECK(apply_pair(batch, a, b, changed_by, tenant));
  }
  return {};
}

}  // namespace v016::common::storage::index
