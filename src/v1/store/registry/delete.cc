// Registry delete: refused for singletons, for missing objects and while
// another object (of a kind not named as non-blocking) links to the object;
// otherwise the record, its presence marker and every index key go in one
// batch guarded by the record hash read before.
#include <algorithm>

#include "v1/store/registry/index_entries.h"
#include "v1/store/registry/keys.h"
#include "v1/store/registry/registry.h"

namespace v1::store::registry {

using v1::registry::IndexKeySet;
using v1::registry::ObjectType;

Result<WriteResult> Registry::remove(const registry::DeleteOp& op) const {
  const uint16_t k = op.kind.id();
  if (op.kind.has_flag(ObjectType::SINGLETON)) return WriteResult::simple(WriteResult::Kind::CannotDeleteSingleton);

  std::optional<registry::HashedObject> read;
  const registry::HashedObject* stored = op.stored;
  if (stored == nullptr) {
    auto got = get(op.kind, op.id);
    if (!got) return std::unexpected(std::move(got.error()));
    if (!*got) return WriteResult::with_object(WriteResult::Kind::NotFound, ObjectId{op.kind, op.id});
    read = std::move(*got);
    stored = &*read;
  }

  IndexKeySet entries;
  stored->object.index_keys(entries);

  auto referrers = linked_objects(op.kind, op.id);
  if (!referrers) return std::unexpected(std::move(referrers.error()).caused_by(TW_TRC_LOCATION));
  std::vector<ObjectId> blocking;
  for (const registry::LinkedObject& r : *referrers) {
    if (std::find(op.non_blocking.begin(), op.non_blocking.end(), r.object_type) == op.non_blocking.end()) {
      blocking.push_back(ObjectId{r.object_type, r.id});
    }
  }
  if (!blocking.empty()) {
    return WriteResult::cannot_delete(ObjectId{op.kind, op.id}, std::move(blocking));
  }

  WriteBatch batch;
  batch.assert_value(registry::object_class(k, op.id), AssertValue::hash(stored->hash));
  batch.clear(registry::object_class(k, op.id));
  batch.clear(registry::presence_class(k, op.id));
  registry::write_index_entries(batch, k, op.id, entries, false);
  static const ObjectType kTenant = ObjectType::parse("Tenant").value();
  if (op.kind == kTenant) batch.clear(TenantQuotaUsed{static_cast<uint32_t>(op.id)});
  if (k == 0) {
    if (const auto tenant = stored->object.tenant_id()) {
      auto used = store().get_counter(ValueKey{static_cast<uint32_t>(op.id), 0, 0, QuotaUsed{}});
      if (!used) return std::unexpected(std::move(used.error()).caused_by(TW_TRC_LOCATION));
      if (*used != 0) batch.push_value(TenantQuotaUsed{static_cast<uint32_t>(*tenant)}, OpAdd{-*used}, 8);
    }
  }

  auto committed = store().commit(batch);
  if (!committed) return std::unexpected(std::move(committed.error()).caused_by(TW_TRC_LOCATION));
  return WriteResult::success(op.id);
}

}  // namespace v1::store::registry
