#include "target_v1/wipe.h"

#include <algorithm>
#include <array>
#include <set>

#include "adapter_v1/store_error.h"
#include "v1/common/storage/counter_ops.h"
#include "v1/registry/object_type.h"
#include "v1/services/task_manager/destroy_account.h"

namespace target_v1::wipe {
namespace {

using v1::store::Bytes;
using v1::store::RawKey;

// The wipe visits email, contacts, calendar and files; never tracing.
constexpr std::array<uint8_t, 4> kWipedIndexes = {0, 2, 1, 3};
constexpr std::size_t kGrantKeyBytes = 13;
constexpr std::size_t kMaxRangeDeletes = 1000;

void append_be32(Bytes& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

uint32_t read_be32(v1::store::ByteView b) {
  return uint32_t{b[0]} << 24 | uint32_t{b[1]} << 16 | uint32_t{b[2]} << 8 | b[3];
}

Bytes account_bytes(uint32_t account_id) {
  Bytes out;
  append_be32(out, account_id);
  return out;
}

// The key just past every key that begins with `prefix` followed by the
// account id: prefix A+1, or prefix A FF... when A + 1 does not fit.
Bytes past_account(Bytes prefix, uint32_t account_id) {
  if (account_id == UINT32_MAX) {
    append_be32(prefix, account_id);
    prefix.insert(prefix.end(), kPrefixEndBytes, 0xFF);
  } else {
    append_be32(prefix, account_id + 1);
  }
  return prefix;
}

Bytes with_account(Bytes prefix, uint32_t account_id) {
  append_be32(prefix, account_id);
  return prefix;
}

model::Result<void> delete_wipe_range(const v1::store::Store& store, uint8_t subspace, Bytes from, Bytes to) {
  auto deleted = store.delete_range(RawKey{std::move(from), subspace}, RawKey{std::move(to), subspace});
  if (!deleted) return std::unexpected(adapter_v1::from_v1_store(std::move(deleted.error())));
  return {};
}

model::Result<void> commit_wipe_batch(const v1::store::Store& store, v1::store::WriteBatch& batch) {
  auto committed = store.commit(batch);
  if (!committed) return std::unexpected(adapter_v1::from_v1_store(std::move(committed.error())));
  return {};
}

model::Error grant_corruption(v1::store::ByteView key, v1::store::ByteView value) {
  v1::store::Error e = v1::store::with_value(
      v1::store::with_key(v1::store::Error(v1::trc::StoreEvent::DataCorruption).details("Invalid access grant entry"),
                          key),
      value);
  return adapter_v1::from_v1_store(std::move(e));
}

}  // namespace

model::Result<std::optional<uint32_t>> account_tenant(const v1::store::Registry& registry, uint32_t account_id) {
  auto found = registry.get(v1::registry::ObjectType(0), account_id);
  if (!found) return std::unexpected(adapter_v1::from_v1_store(std::move(found.error())));
  if (!*found) return std::optional<uint32_t>();
  const auto tenant = (*found)->object.tenant_id();
  if (!tenant) return std::optional<uint32_t>();
  return std::optional<uint32_t>(static_cast<uint32_t>(*tenant));
}

model::Result<void> release_quota(const v1::store::Store& store, uint32_t account_id, uint32_t tenant_id) {
  auto used = store.get_counter(v1::store::ValueKey{account_id, 0, 0, v1::store::QuotaUsed{}});
  if (!used) return std::unexpected(adapter_v1::from_v1_store(std::move(used.error())));
  if (*used == 0) return {};
  v1::store::WriteBatch batch;
  batch.with_account_id(account_id);
  v1::common::storage::add(batch, v1::store::QuotaUsed{}, -*used);
  v1::common::storage::add(batch, v1::store::TenantQuotaUsed{tenant_id}, -*used);
  return commit_wipe_batch(store, batch);
}

model::Result<void> delete_search_entries(const v1::store::Store& store, uint32_t account_id, bool store_kept) {
  for (const uint8_t index : kWipedIndexes) {
    if (store_kept) {
      const auto range = v1::store::search_account_range(static_cast<v1::store::SearchIndex>(index), account_id);
      for (const uint8_t subspace : {uint8_t{'z'}, uint8_t{'m'}}) {
        if (auto deleted = delete_wipe_range(store, subspace, range.from, range.to); !deleted) return deleted;
      }
    }
    Bytes from = with_account(Bytes{index}, account_id);
    Bytes to = from;
    from.insert(from.end(), 12, 0x00);
    to.insert(to.end(), 12, 0xFF);
    if (auto deleted = delete_wipe_range(store, 'y', std::move(from), std::move(to)); !deleted) return deleted;
    v1::store::WriteBatch markers;
    const auto search = static_cast<v1::store::SearchIndex>(index);
    markers.clear(v1::store::SearchClass(v1::store::SearchMarkerA{search, account_id}));
    markers.clear(v1::store::SearchClass(v1::store::SearchMarkerB{search, account_id}));
    if (auto committed = commit_wipe_batch(store, markers); !committed) return committed;
  }
  return {};
}

model::Result<std::vector<uint32_t>> grantees_on_account(const v1::store::Store& store, uint32_t account_id) {
  v1::store::IterateParams params;
  params.subspace = 'a';
  params.begin.assign(kGrantKeyBytes, 0x00);
  params.end.assign(kGrantKeyBytes, 0xFF);
  std::set<uint32_t> grantees;
  std::optional<model::Error> malformed;
  auto scanned = store.iterate(params, [&](v1::store::ByteView key, v1::store::ByteView value) -> v1::store::Result<bool> {
    if (key.size() < 8 || read_be32(key.subspan(4)) != account_id) return true;
    if (key.size() < kGrantKeyBytes || value.size() != 8) {
      malformed = grant_corruption(key, value);
      return false;
    }
    grantees.insert(read_be32(key));
    return true;
  });
  if (!scanned) return std::unexpected(adapter_v1::from_v1_store(std::move(scanned.error())));
  if (malformed) return std::unexpected(std::move(*malformed));
  return std::vector<uint32_t>(grantees.begin(), grantees.end());
}

model::Result<void> revoke_grants(const v1::store::Store& store, const std::vector<uint32_t>& grantees,
                                  uint32_t account_id) {
  v1::store::WriteBatch batch;
  std::size_t ranges = 0;
  for (const uint32_t grantee : grantees) {
    if (ranges >= kMaxRangeDeletes || batch.is_large()) {
      if (auto committed = commit_wipe_batch(store, batch); !committed) return committed;
      batch = v1::store::WriteBatch();
      ranges = 0;
    }
    const uint64_t pair = uint64_t{grantee} << 32 | account_id;
    Bytes from;
    append_be32(from, grantee);
    append_be32(from, account_id);
    Bytes to;
    if (pair == UINT64_MAX) {
      to.assign(8, 0xFF);
    } else {
      append_be32(to, static_cast<uint32_t>((pair + 1) >> 32));
      append_be32(to, static_cast<uint32_t>(pair + 1));
    }
    batch.delete_range('a', std::move(from), std::move(to));
    ++ranges;
  }
  if (ranges == 0) return {};
  return commit_wipe_batch(store, batch);
}

model::Result<void> delete_account_ranges(const v1::store::Store& store, uint32_t account_id) {
  for (uint8_t kind = 0; kind <= 4; ++kind) {
    auto deleted = delete_wipe_range(store, 'n', with_account(Bytes{kind}, account_id), past_account(Bytes{kind}, account_id));
    if (!deleted) return deleted;
  }
  for (const uint8_t subspace : {uint8_t{'l'}, uint8_t{'i'}, uint8_t{'p'}, uint8_t{'c'}, uint8_t{'v'}}) {
    auto deleted = delete_wipe_range(store, subspace, account_bytes(account_id), past_account(Bytes{}, account_id));
    if (!deleted) return deleted;
  }
  return {};
}

model::Result<void> unlink_account_blobs(const v1::store::Store& store, uint32_t account_id) {
  auto unlinked = v1::services::task_manager::destroy_account::scan(store, account_id);
  if (!unlinked) return std::unexpected(adapter_v1::from_v1_store(std::move(unlinked.error())));
  return {};
}

model::Result<void> wipe_account(const WipeStage& stage, uint32_t account_id) {
  // The blob unlinking is checked first, so a wipe that cannot complete
  // changes nothing.
  if (!stage.destroy_account) {
    return std::unexpected(model::Error::not_yet_available("unlinking the blobs of a wiped account", "target"));
  }
  auto tenant = account_tenant(stage.registry, account_id);
  if (!tenant) return std::unexpected(std::move(tenant.error()));
  if (*tenant) {
    if (auto released = release_quota(stage.data, account_id, **tenant); !released) return released;
  }
  if (stage.search == SearchPlace::DataStoreTables && stage.unindex) {
    for (const uint8_t index : kWipedIndexes) {
      if (auto removed = stage.unindex(index, account_id); !removed) return removed;
    }
  }
  if (auto removed = delete_search_entries(stage.data, account_id, stage.search == SearchPlace::DataStoreKept);
      !removed) {
    return removed;
  }
  if (auto destroyed = stage.destroy_account(account_id); !destroyed) return destroyed;
  auto grantees = grantees_on_account(stage.data, account_id);
  if (!grantees) return std::unexpected(std::move(grantees.error()));
  if (auto revoked = revoke_grants(stage.data, *grantees, account_id); !revoked) return revoked;
  return delete_account_ranges(stage.data, account_id);
}

}  // namespace target_v1::wipe
