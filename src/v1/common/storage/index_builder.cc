#include "v1/common/storage/index_builder.h"

#include <algorithm>
#include <chrono>

#include "platform/codec/fixed.h"
#include "v1/common/storage/change_id.h"
#include "v1/common/storage/counter_ops.h"
#include "v1/store/archive.h"
#include "v1/store/internal_error.h"
#include "v1/store/share_notification.h"

namespace v1::common::storage {
namespace {

using namespace v1::store;

// ---- IndexValue helpers ----------------------------------------------------------

Bytes value_bytes(const IndexValue& v) { return v.to_bytes(); }

// ---- selectors ---------------------------------------------------------------------

uint32_t require_account(const WriteBatch& batch) {
  if (!batch.account()) unreachable("search index item without a current account");
  return *batch.account();
}

// The current document's id; 0 when none is selected or it is assigned at commit.
uint32_t current_document_id(const WriteBatch& batch) {
  const auto document = batch.document();
  return document && document->is_literal() ? document->value : 0;
}

// The object type whose per-user data a revoked share leaves behind; none for
// other collections and for a document whose id the commit assigns.
std::optional<SharedObjectType> revoke_cleanup_type(const WriteBatch& batch) {
  if (batch.document() && !batch.document()->is_literal()) return std::nullopt;
  switch (batch.collection()) {
    case 1: return SharedObjectType::Mailbox;
    case 8: return SharedObjectType::Calendar;
    case 10: return SharedObjectType::AddressBook;
    case 12: return SharedObjectType::FileNode;
    default: return std::nullopt;
  }
}

// ---- operations --------------------------------------------------------------------

// A set of a value class; a set of a counter class drops its pending change.
void set_value(WriteBatch& batch, ValueClass cls, Bytes value) { batch.set(std::move(cls), std::move(value)); }

BlobLink blob_link(const BlobHash& hash) { return BlobLink{hash, BlobLink::Target::Document, 0}; }

void set_blob(WriteBatch& batch, const item::Blob& blob) {
  set_value(batch, blob_link(blob.hash), serialize_leb_id_with_link(blob.number, 0xFFFF, 0));
}

void add_quota(WriteBatch& batch, std::int64_t delta, std::optional<uint32_t> tenant) {
  add(batch, QuotaUsed{}, delta);
  if (tenant) add(batch, TenantQuotaUsed{*tenant}, delta);
}

void notify(WriteBatch& batch, uint64_t change_id, uint32_t grantee, uint32_t changed_by, uint64_t before,
            uint64_t after) {
  ShareNotificationRecord record;
  record.owner_account = batch.account().value_or(0);
  record.document = batch.document();
  record.collection = batch.collection() == 255 ? kShareNotificationNoCollection : batch.collection();
  record.changed_by = changed_by;
  record.rights_before = before;
  record.rights_after = after;
  batch.push_share_notification(change_id, grantee, record);
}

const Grant* find_grant(const std::vector<Grant>& grants, uint32_t account_id) {
  auto it = std::find_if(grants.begin(), grants.end(), [&](const Grant& g) { return g.account_id == account_id; });
  return it == grants.end() ? nullptr : &*it;
}

void log_property_change(WriteBatch& batch, uint8_t sync_collection, const IdRef& id) {
  if (id) batch.log_id(sync_collection, *id);
}

void merge_acl(WriteBatch& batch, const std::vector<Grant>& current, const std::vector<Grant>& changed,
               uint32_t changed_by) {
  if (current.empty() && changed.empty()) return;
  const uint64_t change_id = make_change_id();
  const std::optional<SharedObjectType> type = revoke_cleanup_type(batch);
  const uint32_t document = current_document_id(batch);
  const uint32_t owner = batch.account().value_or(0);
  auto cleanup = [&] {
    if (type) IndexBuilder::schedule_share_revoke_cleanup(batch, owner, *type, document);
  };

  if (current.empty()) {
    for (const Grant& g : changed) {
      batch.set_grant(g.account_id, g.rights);
      notify(batch, change_id, g.account_id, changed_by, 0, g.rights);
    }
    return;
  }
  if (changed.empty()) {
    bool first = true;
    for (const Grant& g : current) {
      batch.clear_grant(g.account_id);
      if (first) cleanup();
      first = false;
      notify(batch, change_id, g.account_id, changed_by, g.rights, 0);
    }
    return;
  }
  for (const Grant& g : current) {
    if (find_grant(changed, g.account_id)) continue;
    batch.clear_grant(g.account_id);
    cleanup();
    notify(batch, change_id, g.account_id, changed_by, g.rights, 0);
  }
  for (const Grant& g : changed) {
    const Grant* before = find_grant(current, g.account_id);
    if (before && before->rights == g.rights) continue;
    batch.set_grant(g.account_id, g.rights);
    notify(batch, change_id, g.account_id, changed_by, before ? before->rights : 0, g.rights);
  }
}

template <class... F>
struct Overload : F... {
  using F::operator()...;
};
template <class... F>
Overload(F...) -> Overload<F...>;

}  // namespace

// ---- IndexValue ------------------------------------------------------------------------

bool IndexValue::is_empty() const {
  if (is_none()) return true;
  if (const auto* b = std::get_if<Bytes>(&v_)) return b->empty();
  if (const auto* s = std::get_if<ByteView>(&v_)) return s->empty();
  return false;
}

Bytes IndexValue::to_bytes() const {
  Bytes out;
  std::visit(Overload{
                 [](std::monostate) {},
                 [&](const Bytes& b) { out = b; },
                 [&](ByteView s) { out.assign(s.begin(), s.end()); },
                 [&](std::uint32_t n) { platform::codec::put_u32_be(out, n); },
                 [&](std::uint64_t n) { platform::codec::put_u64_be(out, n); },
             },
             v_);
  return out;
}

bool operator==(const IndexValue& a, const IndexValue& b) {
  if (a.is_none() || b.is_none()) return a.is_none() == b.is_none();
  return a.to_bytes() == b.to_bytes();
}

// ---- IndexBuilder ------------------------------------------------------------------------

void IndexBuilder::apply_item(WriteBatch& batch, IndexItem item, uint32_t changed_by, std::optional<uint32_t> tenant,
                              bool set) {
  std::visit(
      Overload{
          [&](item::Index& i) {
            if (!i.value.is_empty()) batch.index(i.field, value_bytes(i.value), set);
          },
          [&](item::Value& v) {
            if (v.value.is_none()) return;
            if (set) {
              set_value(batch, std::move(v.value_class), value_bytes(v.value));
            } else {
              clear(batch, std::move(v.value_class));
            }
          },
          [&](item::RawValue& r) {
            if (set) {
              set_value(batch, std::move(r.value_class), std::move(r.bytes));
            } else {
              clear(batch, std::move(r.value_class));
            }
          },
          [&](item::SearchIndex& s) { queue_search_index(batch, s.index, require_account(batch), set); },
          [&](item::Blob& b) {
            if (set) {
              set_blob(batch, b);
            } else {
              clear(batch, blob_link(b.hash));
            }
          },
          [&](item::Quota& q) { add_quota(batch, set ? std::int64_t{q.used} : -std::int64_t{q.used}, tenant); },
          [&](item::Counter& c) { add(batch, UsageByKind{static_cast<uint8_t>(c.field)}, set ? 1 : -1); },
          [&](item::LogContainer& l) {
            if (set) {
              batch.log_insert_document(l.sync_collection);
            } else {
              batch.log_delete_document(l.sync_collection);
            }
          },
          [&](item::LogContainerProperty& l) {
            for (const IdRef& id : l.ids) log_property_change(batch, l.sync_collection, id);
          },
          [&](item::LogItem& l) {
            if (set) {
              batch.log_insert(l.sync_collection, l.prefix);
            } else {
              batch.log_delete(l.sync_collection, l.prefix);
            }
          },
          [&](item::Acl& a) {
            const uint64_t change_id = make_change_id();
            for (const Grant& g : a.grants) {
              if (set) {
                batch.set_grant(g.account_id, g.rights);
                notify(batch, change_id, g.account_id, changed_by, 0, g.rights);
              } else {
                batch.clear_grant(g.account_id);
                notify(batch, change_id, g.account_id, changed_by, g.rights, 0);
              }
            }
          },
      },
      item);
}

void IndexBuilder::merge_item(WriteBatch& batch, IndexItem current, IndexItem changed, uint32_t changed_by,
                              std::optional<uint32_t> tenant) {
  if (current.index() != changed.index()) unreachable("index items of different kinds merged");
  std::visit(
      Overload{
          [&](item::Index& c) {
            const auto& n = std::get<item::Index>(changed);
            if (!c.value.is_empty()) batch.index(c.field, value_bytes(c.value), false);
            if (!n.value.is_empty()) batch.index(c.field, value_bytes(n.value), true);
          },
          [&](item::Value& c) {
            auto& n = std::get<item::Value>(changed);
            if (c.value_class == n.value_class) {
              if (c.value == n.value) return;
              if (n.value.is_none()) {
                clear(batch, std::move(c.value_class));
              } else {
                set_value(batch, std::move(n.value_class), value_bytes(n.value));
              }
              return;
            }
            clear(batch, std::move(c.value_class));
            set_value(batch, std::move(n.value_class), value_bytes(n.value));
          },
          [&](item::RawValue& c) {
            auto& n = std::get<item::RawValue>(changed);
            if (c.value_class != n.value_class) clear(batch, std::move(c.value_class));
            set_value(batch, std::move(n.value_class), std::move(n.bytes));
          },
          [&](item::SearchIndex& c) { queue_search_index(batch, c.index, require_account(batch)); },
          [&](item::Blob& c) {
            clear(batch, blob_link(c.hash));
            set_blob(batch, std::get<item::Blob>(changed));
          },
          [&](item::Quota& c) {
            add_quota(batch, std::int64_t{std::get<item::Quota>(changed).used} - std::int64_t{c.used}, tenant);
          },
          [&](item::Counter& c) {
            add(batch, UsageByKind{static_cast<uint8_t>(c.field)}, -1);
            add(batch, UsageByKind{static_cast<uint8_t>(std::get<item::Counter>(changed).field)}, 1);
          },
          [&](item::LogContainer&) { unreachable("change-log container items are never merged"); },
          [&](item::LogContainerProperty& c) {
            const auto& n = std::get<item::LogContainerProperty>(changed);
            for (const IdRef& id : c.ids) {
              if (std::find(n.ids.begin(), n.ids.end(), id) == n.ids.end()) log_property_change(batch, c.sync_collection, id);
            }
            for (const IdRef& id : n.ids) {
              if (std::find(c.ids.begin(), c.ids.end(), id) == c.ids.end()) log_property_change(batch, n.sync_collection, id);
            }
          },
          [&](item::LogItem& c) {
            const auto& n = std::get<item::LogItem>(changed);
            batch.log_delete(c.sync_collection, c.prefix);
            batch.log_insert(n.sync_collection, n.prefix);
          },
          [&](item::Acl& c) { merge_acl(batch, c.grants, std::get<item::Acl>(changed).grants, changed_by); },
      },
      current);
}

void IndexBuilder::update_items(WriteBatch& batch, std::vector<IndexItem> current, std::vector<IndexItem> changed,
                                uint32_t changed_by, std::optional<uint32_t> tenant) {
  if (current.size() != changed.size()) unreachable("item lists of different lengths");
  for (std::size_t i = 0; i < current.size(); ++i) {
    if (current[i] != changed[i]) {
      merge_item(batch, std::move(current[i]), std::move(changed[i]), changed_by, tenant);
    } else if (const auto* l = std::get_if<item::LogContainer>(&current[i])) {
      batch.log_update_document(l->sync_collection);
    } else if (const auto* l = std::get_if<item::LogItem>(&current[i])) {
      batch.log_update(l->sync_collection, l->prefix);
    }
  }
}

void IndexBuilder::queue_search_index(WriteBatch& batch, uint8_t index, uint32_t account_id, bool index_it) {
  batch.search_index_changes = true;
  const auto search_index = static_cast<v1::store::SearchIndex>(index);
  if (batch.search_marker != std::pair<uint8_t, uint32_t>{index, account_id}) {
    batch.search_marker = {index, account_id};
    batch.set(SearchClass{SearchMarkerA{search_index, account_id}}, {});
  }
  batch.set(SearchClass{SearchDocument{search_index, account_id, std::nullopt, make_change_id()}},
            Bytes{static_cast<uint8_t>(index_it ? 1 : 0)});
}

void IndexBuilder::schedule_share_revoke_cleanup(WriteBatch& batch, uint32_t owner, SharedObjectType type,
                                                 uint32_t document) {
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
  const uint64_t now = seconds < 0 ? 0 : uint64_t(seconds);
  const uint64_t due = now / 300 * 300 + 600;
  batch.schedule_task(TaskId::explicit_id(share_revoke_task_id(owner, type, document, now)),
                      std::make_unique<ShareRevokeCleanupTask>(owner, document, type, now, due),
                      TaskDocument::as_is());
}

}  // namespace v1::common::storage
