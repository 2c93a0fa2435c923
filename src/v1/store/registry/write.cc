// Registry insert and update: choose the id, refuse what may not be stored,
// validate, check unique values and references against the store, then
// write the record and its index keys in one batch. Races between the
// checks and the commit are caught by the batch's assertions (a unique key
// must still be absent, an updated record must still hash as read).
#include "v1/registry/object_type.h"
#include "v1/registry/property.h"
#include "v1/store/registry/account.h"
#include "v1/store/registry/index_entries.h"
#include "v1/store/registry/keys.h"
#include "v1/store/registry/registry.h"

namespace v1::store::registry {

using v1::registry::IndexEntry;
using v1::registry::IndexKeySet;
using v1::registry::IndexValue;
using v1::registry::ObjectType;
using RProperty = v1::registry::Property;
using v1::registry::ValidationError;
using v1::registry::ValidationErrors;

namespace {

constexpr uint16_t kAccount = 0;
constexpr uint16_t kSpamTrainingSample = 105;
constexpr uint16_t kTask = 109;
constexpr std::size_t kMaxObjectSize = 200000;
constexpr uint64_t kMaxAccountId = 0x3FFFFFFF;
constexpr uint64_t kIdPlaceholder = UINT64_MAX;

const RProperty kTypeProperty(0);
const RProperty kIdProperty(1);
const RProperty kMemberTenantId(21);
const RProperty kAccountIdProperty(71);

bool has_nul(const IndexValue& v) {
  return (v.kind() == IndexValue::Kind::Text) && v.data().find('\0') != std::string_view::npos;
}

// The first indexed text holding U+0000, as one validation finding.
void check_indexed_texts(const IndexKeySet& entries, ValidationErrors& errors) {
  for (const IndexEntry& e : entries) {
    const bool bad = (e.kind == IndexEntry::Kind::PrimaryKey && (has_nul(e.value) || has_nul(e.second))) ||
                     (e.kind == IndexEntry::Kind::Indexed && has_nul(e.value));
    if (bad) {
      errors.push_back(ValidationError::invalid(e.property, "Indexed text cannot contain U+0000"));
      return;
    }
  }
}

// Whether the object belongs to an account: the kinds that always do, and a
// spam training sample or a task that names one.
bool belongs_to_account(const v1::registry::Object& object) {
  const ObjectType kind = object.object_type();
  const uint16_t k = kind.id();
  if (k == kSpamTrainingSample || k == kTask) return registry::object_account_id(object).has_value();
  return kind.has_flag(ObjectType::PER_ACCOUNT);
}

ValueKey search_key(uint16_t kind, uint64_t id, RProperty property, const IndexValue& value) {
  return {0, 0, 0, RegistryClass{RegistryIndex{kind, property.id(), registry::index_value_bytes(value), id}}};
}

}  // namespace

Result<WriteResult> Registry::insert_or_update(const registry::InsertOp* insert,
                                               const registry::UpdateOp* update) const {
  const v1::registry::Object& object = insert ? *insert->object : *update->object;
  const ObjectType kind = object.object_type();
  const uint16_t k = kind.id();
  WriteBatch batch;
  IndexKeySet added, removed;
  bool presence = true;
  bool needs_id = false;
  uint64_t id = 0;

  // 1. Entries and id.
  object.index_keys(added);
  if (insert) {
    if (insert->id) {
      id = *insert->id;
    } else if (kind.has_flag(ObjectType::SINGLETON)) {
      id = ObjectType::kSingletonId;
      presence = false;
    } else if (kind.has_flag(ObjectType::COUNTER_IDS)) {
      needs_id = true;
      id = kIdPlaceholder;
    } else {
      id = next_time_id();
    }
  } else {
    IndexKeySet old;
    update->stored->object.index_keys(old);
    for (const IndexEntry& e : old) {
      if (!added.contains(e)) removed.insert(e);
    }
    for (const IndexEntry& e : old) added.erase(e);
    if (kind.has_flag(ObjectType::SINGLETON) && update->id != ObjectType::kSingletonId) {
      return WriteResult::simple(WriteResult::Kind::InvalidSingletonId);
    }
    id = update->id;
    batch.assert_value(registry::object_class(k, id), AssertValue::hash(update->stored->hash));
  }

  // 2. Kinds never stored as records.
  if (kind.has_flag(ObjectType::NOT_STORED) && k != kDataStoreKind.id()) {
    return WriteResult::simple(WriteResult::Kind::NotSupported);
  }

  // 3. Validation.
  ValidationErrors errors;
  v1::registry::schema::validate_object(object, errors);
  check_indexed_texts(added, errors);
  // Objects a tenant or an account owns may not make the server read a
  // secret from its environment or its file system.
  if (object.tenant_id() || belongs_to_account(object)) object.check_secret_sources(errors);
  if (!errors.empty()) return WriteResult::validation_error(std::move(errors));

  // 4. The data store definition lives in the local registry file.
  if (k == kDataStoreKind.id()) {
    auto written = write_local(object);
    if (!written) return std::unexpected(std::move(written.error()));
    return WriteResult::success(ObjectType::kSingletonId);
  }

  // 5. Scopes.
  const std::optional<uint64_t> tenant = object.tenant_id();
  const std::optional<uint64_t> account =
      k == kAccount ? std::optional<uint64_t>(id) : registry::object_account_id(object);

  // 6. Checks against the store.
  for (const IndexEntry& e : added) {
    if (e.kind == IndexEntry::Kind::PrimaryKey) {
      auto holder = store().get_object_key(ValueKey{0, 0, 0, registry::entry_class(k, id, e)});
      if (!holder) return std::unexpected(std::move(holder.error()).caused_by(TW_TRC_LOCATION));
      if (*holder && !((*holder)->object_type == k && (*holder)->id == id)) {
        return WriteResult::primary_key_conflict(e.property,
                                                 ObjectId{ObjectType((*holder)->object_type), (*holder)->id});
      }
    } else if (e.kind == IndexEntry::Kind::ForeignKey) {
      const ObjectId target{e.object_type, e.id};
      const uint16_t tk = e.object_type.id();
      auto exists = e.value.kind() == IndexValue::Kind::None
                        ? store().exists(ValueKey{0, 0, 0, registry::presence_class(tk, e.id)})
                        : store().exists(search_key(tk, e.id, kTypeProperty, e.value));
      if (!exists) return std::unexpected(std::move(exists.error()).caused_by(TW_TRC_LOCATION));
      if (!*exists) return WriteResult::with_object(WriteResult::Kind::InvalidForeignKey, target);
      if (tenant && e.object_type.has_flag(ObjectType::TENANT)) {
        auto same = store().exists(search_key(tk, e.id, kMemberTenantId, IndexValue::u64(*tenant)));
        if (!same) return std::unexpected(std::move(same.error()).caused_by(TW_TRC_LOCATION));
        if (!*same) {
          return WriteResult::not_same_scope(target, WriteResult::Scope::Tenant);
        }
      }
      if (account && e.object_type.has_flag(ObjectType::PER_ACCOUNT)) {
        auto same = store().exists(search_key(tk, e.id, kAccountIdProperty, IndexValue::u64(*account)));
        if (!same) return std::unexpected(std::move(same.error()).caused_by(TW_TRC_LOCATION));
        if (!*same) {
          return WriteResult::not_same_scope(target, WriteResult::Scope::Account);
        }
      }
    }
  }

  // 7. The stored form and its size limit.
  Bytes stored = object.encode();
  if (stored.size() > kMaxObjectSize) {
    return WriteResult::validation_error({ValidationError::invalid(
        kIdProperty, "Object size " + std::to_string(stored.size()) + " exceeds maximum of " +
                         std::to_string(kMaxObjectSize))});
  }

  // 8. A counter id, drawn in a commit of its own.
  if (needs_id) {
    WriteBatch counter;
    counter.add_one(registry::id_counter_class(k));
    auto ids = store().commit(counter);
    if (!ids) return std::unexpected(std::move(ids.error()));
    id = static_cast<uint64_t>(ids->last_counter.value_or(0));
    if (k == kAccount && id > kMaxAccountId) {
      return std::unexpected(Error(trc::StoreEvent::UnexpectedError)
                                 .caused_by(TW_TRC_LOCATION)
                                 .ctx(trc::Key::Id, trc::Value::uint(id))
                                 .details("Account id space exhausted"));
    }
  }

  // 9. The batch.
  if (presence) batch.set(registry::presence_class(k, id), {});
  registry::write_index_entries(batch, k, id, added, true);
  registry::write_index_entries(batch, k, id, removed, false);
  batch.set(registry::object_class(k, id), std::move(stored));

  // 10. Commit.
  auto committed = store().commit(batch);
  if (!committed) return std::unexpected(std::move(committed.error()));
  return WriteResult::success(id);
}

}  // namespace v1::store::registry
