#include "target_v1/finalize/finalize_steps.h"

#include <algorithm>
#include <array>
#include <limits>
#include <string>

#include <fmt/format.h>

#include "adapter_v1/store_error.h"
#include "generic/crypto/verify.h"
#include "generic/store/saturating_add.h"
#include "target_v1/change_log.h"
#include "target_v1/counters.h"
#include "target_v1/finalize/finalize.h"
#include "v1/common/storage/counter_ops.h"
#include "v1/registry/object_type.h"
#include "v1/registry/property.h"
#include "v1/services/task_manager/maintenance.h"
#include "v1/store/log_key.h"
#include "v1/store/registry/query.h"
#include "v1/store/write_batch.h"

namespace target_v1::finalize {
namespace {

constexpr uint64_t kLargestCounter = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());

struct RenewedGroup {
  uint8_t kind;
  uint8_t items;
  std::optional<uint8_t> containers;
};

// In the order the groups are renewed; the kinds are kFinalizeGroups.
constexpr std::array<RenewedGroup, 4> kRenewedGroups = {{
    {2, 9, 8},
    {3, 11, 10},
    {4, 12, std::nullopt},
    {8, 13, std::nullopt},
}};

std::vector<uint64_t> widened_ids(const std::vector<uint32_t>& ids) { return {ids.begin(), ids.end()}; }

model::Result<void> commit_finalize_batch(const v1::store::Store& store, v1::store::WriteBatch& batch) {
  if (auto committed = store.commit(batch); !committed) {
    return std::unexpected(adapter_v1::from_v1_store(std::move(committed.error())));
  }
  return {};
}

template <class Set>
model::Result<std::vector<uint64_t>> query_ids(const v1::store::Registry& registry,
                                               v1::store::registry::RegistryQuery query) {
  query.sort = v1::store::registry::QuerySort::Ascending;
  auto found = registry.query<Set>(std::move(query));
  if (!found) return std::unexpected(adapter_v1::from_v1_store(std::move(found.error())));
  return found->ids.take(false);
}

}  // namespace

model::Result<void> renew_change_log(const v1::store::Store& store, uint32_t account_id,
                                     uint64_t source_change_counter) {
  v1::store::WriteBatch batch;
  for (const RenewedGroup& group : kRenewedGroups) {
    auto items = collect_document_ids(store, account_id, group.items);
    if (!items) return std::unexpected(std::move(items.error()));
    std::vector<uint32_t> containers;
    if (group.containers) {
      auto listed = collect_document_ids(store, account_id, *group.containers);
      if (!listed) return std::unexpected(std::move(listed.error()));
      containers = std::move(*listed);
    }
    if (items->empty() && containers.empty()) continue;

    const v1::store::ValueKey counter_key{account_id, 0, 0, v1::store::AccountCounter{group.kind}};
    auto read = store.get_counter(counter_key);
    if (!read) return std::unexpected(adapter_v1::from_v1_store(std::move(read.error())));
    const uint64_t counter = *read < 0 ? 0 : static_cast<uint64_t>(*read);
    const uint64_t highest = std::max(counter, source_change_counter);
    // A counter already at the largest id keeps it rather than wrapping to 0.
    const uint64_t renewed = highest == std::numeric_limits<uint64_t>::max() ? highest : highest + 1;

    model::LogRow row;
    row.change_id = renewed;
    row.kind = static_cast<model::LogKind>(group.kind);
    row.changes.updated = widened_ids(*items);
    row.changes.containers_updated = widened_ids(containers);
    auto value = change_log::log_row_value(row.kind, row);
    if (!value) return std::unexpected(std::move(value.error()));
    if (batch.account() != account_id) batch.with_account_id(account_id);
    const v1::store::LogKey key{renewed, account_id, group.kind, std::nullopt};
    batch.set(v1::store::Raw{key.serialize(), 'l'}, std::move(*value));
    const auto wanted = static_cast<int64_t>(std::min(renewed, kLargestCounter));
    if (auto raised = counters::raise_counter(store, batch, counter_key, wanted); !raised) {
      return std::unexpected(std::move(raised.error()));
    }
    if (batch.is_large()) batch.commit_point();
  }
  if (batch.op_count() == 0 && batch.commit_points().empty()) return {};
  return commit_finalize_batch(store, batch);
}

model::Result<void> recount_quota(const v1::store::Store& store, uint32_t account_id) {
  auto recounted = v1::services::task_manager::maintenance::scan(store, account_id);
  if (!recounted) return std::unexpected(adapter_v1::from_v1_store(std::move(recounted.error())));
  return {};
}

model::Result<void> set_tenant_quota_totals(const v1::store::Registry& registry, const v1::store::Store& store) {
  using v1::store::registry::FilterValue;
  using v1::store::registry::RegistryFilter;
  using v1::store::registry::RegistryQuery;
  static const auto kTenant = *v1::registry::ObjectType::parse("Tenant");
  static const auto kAccount = *v1::registry::ObjectType::parse("Account");
  static const auto kMemberTenantId = *v1::registry::Property::parse("memberTenantId");

  RegistryQuery tenants;
  tenants.kind = kTenant;
  auto tenant_ids = query_ids<v1::store::registry::IdList>(registry, std::move(tenants));
  if (!tenant_ids) return std::unexpected(std::move(tenant_ids.error()));
  for (const uint64_t tenant : *tenant_ids) {
    RegistryQuery members;
    members.kind = kAccount;
    members.filters.push_back(RegistryFilter{FilterValue::u64(tenant), kMemberTenantId});
    auto accounts = query_ids<v1::store::registry::IdList>(registry, std::move(members));
    if (!accounts) return std::unexpected(std::move(accounts.error()));
    int64_t total = 0;
    for (const uint64_t account : *accounts) {
      const auto account_id = static_cast<uint32_t>(account);
      auto used = store.get_counter(v1::store::ValueKey{account_id, 0, 0, v1::store::QuotaUsed{}});
      if (!used) {
        return std::unexpected(adapter_v1::from_v1_store(
            std::move(used.error()).ctx(v1::trc::Key::AccountId, v1::trc::Value::uint(account_id))));
      }
      total = generic::store::saturating_add(total, *used);
    }
    v1::store::WriteBatch batch;
    const v1::store::TenantQuotaUsed counter{static_cast<uint32_t>(tenant)};
    v1::common::storage::clear(batch, counter);
    v1::common::storage::add(batch, counter, total);
    if (auto committed = commit_finalize_batch(store, batch); !committed) return committed;
  }
  return {};
}

model::BlobHash application_bundle_key(uint64_t application_id) {
  const std::string name = fmt::format("TARNWICK_APP_{}", application_id);
  namespace crypto = generic::crypto;
  const std::string digest = crypto::digest(crypto::HashAlgorithm::Sha256, {crypto::as_bytes(name)});
  model::BlobHash key{};
  std::copy_n(digest.begin(), std::min(digest.size(), key.size()), key.begin());
  return key;
}

std::optional<std::string_view> external_blob_store_name(v1::store::BlobStore::Kind kind) {
  switch (kind) {
    case v1::store::BlobStore::Kind::Store: return std::nullopt;
    case v1::store::BlobStore::Kind::FileSystem: return "file system";
    case v1::store::BlobStore::Kind::S3: return "S3";
    case v1::store::BlobStore::Kind::Sharded: return "sharded";
  }
  return std::nullopt;
}

model::Result<std::vector<model::ReportItem>> delete_application_bundles(const v1::store::Registry& registry,
                                                                         const v1::store::BlobStore& blobs) {
  std::vector<model::ReportItem> items;
  const auto name = external_blob_store_name(blobs.kind());
  if (!name) return items;
  static const auto kApplication = *v1::registry::ObjectType::parse("Application");
  v1::store::registry::RegistryQuery applications;
  applications.kind = kApplication;
  auto ids = query_ids<v1::store::registry::IdList>(registry, std::move(applications));
  if (!ids) return std::unexpected(std::move(ids.error()));
  for (const uint64_t id : *ids) {
    const model::BlobHash key = application_bundle_key(id);
    auto deleted = blobs.delete_blob(v1::store::ByteView(key.data(), key.size()));
    if (!deleted) return std::unexpected(adapter_v1::from_v1_store(std::move(deleted.error())));
    if (!*deleted) continue;
    model::ReportItem item;
    item.severity = model::Severity::Info;
    item.category = model::ReportCategory::Changed;
    item.object = model::ReportObject::named("Application", id);
    item.message = fmt::format(
        "the cached bundle of this Application was deleted from the external {} blob store; v1 downloads its own "
        "on the next start",
        *name);
    items.push_back(std::move(item));
  }
  return items;
}

}  // namespace target_v1::finalize
