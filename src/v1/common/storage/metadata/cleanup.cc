#include "v1/common/storage/metadata/cleanup.h"

#include <algorithm>

#include "platform/codec/fixed.h"
#include "platform/try.h"
#include "v1/common/storage/counter_ops.h"
#include "v1/store/value_key.h"

namespace v1::common::storage::metadata {
namespace {

namespace s = v1::store;
using s::Result;
using v1::trc::Key;
using v1::trc::Value;

s::ValueClass metadata_class(s::AccountIndexClass::Form form, uint32_t number = 0) {
  return s::AccountIndexClass{form, number};
}

s::Bytes key_of(const s::ValueClass& cls, uint32_t account, uint8_t collection, uint32_t document) {
  return s::ValueKey{account, collection, document, cls}.serialize();
}

// The removal steps shared by known and stored containers.
void remove(s::WriteBatch& batch, uint32_t account, uint8_t collection, const MetadataEntry& entry,
            std::optional<uint32_t> tenant) {
  batch.with_account_id(account);
  batch.with_collection(collection);
  clear_document_metadata(batch, entry);
  if (entry.size == 0) return;
  const int64_t delta = -static_cast<int64_t>(entry.size);
  add(batch, s::QuotaUsed{}, delta);
  if (tenant) add(batch, s::TenantQuotaUsed{*tenant}, delta);
}

// Adds the length of every value in [begin, end] of subspace 'p' to *total.
Result<void> sum_values(const s::Store& store, s::Bytes begin, s::Bytes end, uint64_t* total) {
  s::IterateParams params;
  params.subspace = 'p';
  params.begin = std::move(begin);
  params.end = std::move(end);
  return store.iterate(params, [total](s::ByteView, s::ByteView value) -> Result<bool> {
    *total += value.size();
    return true;
  });
}

}  // namespace

namespace cleanup {

Result<std::optional<uint32_t>> account_tenant(PrincipalTenants& principals, const AccountTenant& pair,
                                               uint32_t account_id) {
  if (pair.account_id == account_id) return pair.tenant;
  auto tenant = principals.tenant_of(account_id);
  if (!tenant) return std::unexpected(std::move(tenant.error()).caused_by(TW_TRC_LOCATION));
  return *tenant;
}

Result<void> remove_document_metadata(const s::Store& store, PrincipalTenants& principals,
                                      const CollectionMetadata& known, s::WriteBatch& batch, uint32_t account_id,
                                      uint32_t document_id, AccountTenant pair, uint8_t stored_lookup) {
  auto it = std::lower_bound(known.entries.begin(), known.entries.end(), document_id,
                             [](const MetadataEntry& e, uint32_t d) { return e.document < d; });
  if (it != known.entries.end() && it->document == document_id) {
    remove(batch, account_id, known.collection, *it, known.tenant);
    return {};
  }
  if ((stored_lookup & 0x03) == 0) return {};
  TW_TRY(auto tenant, account_tenant(principals, pair, account_id));
  return stored::remove_stored_metadata(store, batch, account_id, known.collection, document_id, tenant);
}

Result<uint64_t> account_metadata_size(const s::Store& store, uint32_t account_id) {
  using Form = s::AccountIndexClass::Form;
  uint64_t total = 0;
  const auto own = metadata_class(Form::ByDocument);
  if (auto r = sum_values(store, key_of(own, account_id, 0, 0), key_of(own, account_id, 255, 0xFFFFFFFF), &total);
      !r) {
    return std::unexpected(std::move(r.error()).caused_by(TW_TRC_LOCATION).ctx(Key::AccountId, Value::uint(account_id)));
  }
  TW_TRY(auto pairs, read::charged_collections(store, account_id));
  for (auto [owner, collection] : pairs) {
    const auto charged = metadata_class(Form::ByNumberDocument, account_id);
    auto r = sum_values(store, key_of(charged, owner, collection, 0), key_of(charged, owner, collection, 0xFFFFFFFF),
                        &total);
    if (!r) {
      return std::unexpected(std::move(r.error()).caused_by(TW_TRC_LOCATION).ctx(Key::AccountId, Value::uint(owner)));
    }
  }
  return total;
}

}  // namespace cleanup

namespace stored {

Result<void> remove_stored_metadata(const s::Store& store, s::WriteBatch& batch, uint32_t account_id,
                                    uint8_t collection, uint32_t document_id, std::optional<uint32_t> tenant) {
  const s::ValueKey key{account_id, collection, document_id, kMetadataClass};
  auto found = store.get_value<MetadataEntry>(
      key, [](s::ByteView, s::ByteView value) -> Result<MetadataEntry> { return read_trailer(value); });
  if (!found) {
    return std::unexpected(std::move(found.error())
                               .caused_by(TW_TRC_LOCATION)
                               .ctx(Key::AccountId, Value::uint(account_id))
                               .ctx(Key::DocumentId, Value::uint(document_id))
                               .caused_by(TW_TRC_LOCATION));
  }
  if (!*found) return {};
  MetadataEntry entry = **found;
  entry.document = document_id;
  const auto account_before = batch.account();
  const uint8_t collection_before = batch.collection();
  const auto document_before = batch.document();
  remove(batch, account_id, collection, entry, tenant);
  if (account_before && batch.account() != account_before) batch.with_account_id(*account_before);
  if (collection_before != 255 && batch.collection() != collection_before) batch.with_collection(collection_before);
  if (document_before && document_before->is_literal() && batch.document() != document_before)
    batch.with_document(document_before->value);
  return {};
}

}  // namespace stored

namespace read {

Result<std::vector<std::pair<uint32_t, uint8_t>>> charged_collections(const s::Store& store, uint32_t account_id) {
  using Form = s::AccountIndexClass::Form;
  std::vector<std::pair<uint32_t, uint8_t>> out;
  s::IterateParams params;
  params.subspace = 'p';
  params.values = false;
  params.begin = key_of(metadata_class(Form::ByNumberCollection, 0), account_id, 0, 0);
  params.end = key_of(metadata_class(Form::ByNumberCollection, 0xFFFFFFFF), account_id, 255, 0);
  auto r = store.iterate(params, [&out](s::ByteView key, s::ByteView) -> Result<bool> {
    if (key.size() < 5) return std::unexpected(v1::trc::Error::corrupted_key(key, std::nullopt, TW_TRC_LOCATION));
    const uint32_t owner = platform::codec::decode_fixed_be<uint32_t>(key.data() + key.size() - 5);
    const uint8_t collection = std::min<uint8_t>(key.back(), 15);
    out.emplace_back(owner, collection);
    return true;
  });
  if (!r) {
    return std::unexpected(std::move(r.error()).caused_by(TW_TRC_LOCATION).ctx(Key::AccountId, Value::uint(account_id)));
  }
  return out;
}

}  // namespace read

}  // namespace v1::common::storage::metadata
