// The named hooks of the version 1 registry kinds: what a kind needs beyond
// its field rules (index entries the key rules cannot express, the id an
// object has by its content). The generated descriptors declare each hook a
// schema file names (`index_keys = "..."`, `derived_id = "..."` under
// `[kind.Name]`) in namespace v1::registry::hooks; its definition goes here.
#include "v1/registry/descriptor.h"
#include "v1/registry/schema/account.h"
#include "v1/registry/schema/mailing_list.h"

namespace v1::registry::hooks {

namespace {

constexpr Property kType{0};
constexpr Property kEmail{282};

// The e-mail address of a name in a domain as a global primary key: the
// name and the low 32 bits of the domain id.
IndexEntry email_key(const std::string& name, std::uint64_t domain_id) {
  return IndexEntry::primary_key(kEmail, IndexValue::text(name),
                                 IndexValue::u32(static_cast<std::uint32_t>(domain_id)), true);
}

template <class A>
void account_common(const A& a, std::uint16_t type, IndexKeySet& keys) {
  keys.insert(IndexEntry::indexed(kType, IndexValue::u16(type)));
  keys.insert(email_key(a.name, a.domainId));
  for (const auto& alias : a.aliases) keys.insert(email_key(alias.value.name, alias.value.domainId));
}

}  // namespace

// Account: its @type (User 0, Group 1), its own and its aliases' addresses,
// and for a user each group it is a member of, as a reference that must name
// a group account.
void account_index_keys(const void* record, IndexKeySet& keys) {
  const auto& account = *static_cast<const schema::Account*>(record);
  if (account.variant == schema::Account::kUser) {
    const auto& user = account.user;
    account_common(user, 0, keys);
    const ObjectType account_kind(schema::Account::kKind);
    for (const auto id : user.memberGroupIds) keys.insert(IndexEntry::foreign_key(account_kind, id, IndexValue::u16(1)));
  } else {
    account_common(account.group, 1, keys);
  }
}

}  // namespace v1::registry::hooks

// ---- Mailing lists and in-memory lookup keys.

namespace v1::registry::hooks {

namespace {

constexpr Property kNamespace{492};

}  // namespace

// MailingList: its own address and its aliases' as global keys, as for an
// account.
void mailing_list_index_keys(const void* record, IndexKeySet& keys) {
  const auto& list = *static_cast<const schema::MailingList*>(record);
  keys.insert(email_key(list.name, list.domainId));
  for (const auto& alias : list.aliases) keys.insert(email_key(alias.value.name, alias.value.domainId));
}

// MemoryLookupKey and MemoryLookupKeyValue: the pair (namespace, key) is a
// unique key of the table.
template <class Entry>
void memory_lookup_keys(const Entry& entry, IndexKeySet& keys) {
  keys.insert(IndexEntry::primary_key(kNamespace, IndexValue::text(entry.namespace_), IndexValue::text(entry.key), true));
}

void memory_lookup_key_index_keys(const void* record, IndexKeySet& keys) {
  memory_lookup_keys(*static_cast<const schema::MemoryLookupKey*>(record), keys);
}

void memory_lookup_key_value_index_keys(const void* record, IndexKeySet& keys) {
  memory_lookup_keys(*static_cast<const schema::MemoryLookupKeyValue*>(record), keys);
}

}  // namespace v1::registry::hooks

// ---- Tasks: the id a task has by its content.

#include "v1/registry/schema/task.h"
#include "v1/registry/task_derived_id.h"

namespace v1::registry::hooks {

// Task: the variant, the position of its maintenance type and its key field
// make the id of work wanted at most once per target (task_derived_id.h).
std::optional<std::uint64_t> task_id_by_content(const void* record) {
  const auto& task = *static_cast<const schema::Task*>(record);
  TaskIdentity identity{static_cast<TaskVariant>(task.variant), 0, std::nullopt};
  switch (task.variant) {
    case schema::Task::kAccountMaintenance:
      identity.maintenance_type = task.accountMaintenance.maintenanceType;
      identity.key = task.accountMaintenance.accountId;
      break;
    case schema::Task::kTenantMaintenance:
      identity.key = task.tenantMaintenance.tenantId;
      break;
    case schema::Task::kStoreMaintenance:
      identity.maintenance_type = task.storeMaintenance.maintenanceType;
      identity.key = task.storeMaintenance.shardIndex;
      break;
    case schema::Task::kSpamFilterMaintenance:
      identity.maintenance_type = task.spamFilterMaintenance.maintenanceType;
      break;
    case schema::Task::kAcmeRenewal:
      identity.key = task.acmeRenewal.domainId;
      break;
    case schema::Task::kDkimManagement:
      identity.key = task.dkimManagement.domainId;
      break;
    case schema::Task::kDmarcReportWindow:
      identity.key = static_cast<std::uint64_t>(task.dmarcReportWindow.windowEnd);
      break;
    case schema::Task::kTlsReportWindow:
      identity.key = static_cast<std::uint64_t>(task.tlsReportWindow.windowEnd);
      break;
    case schema::Task::kBlobRecode:
      identity.key = task.blobRecode.shardIndex;
      break;
    default:
      break;
  }
  return task_derived_id(identity);
}

}  // namespace v1::registry::hooks
