#include "source_v1/source_v1.h"

#include <algorithm>
#include <set>

#include "adapter_v1/store_error.h"
#include "platform/codec/fixed.h"
#include "platform/try.h"
#include "source_v1/keys.h"
#include "source_v1/principal.h"
#include "source_v1/spam_model.h"
#include "v1/store/scan_callbacks.h"
#include "v1/store/subspace.h"

namespace source_v1 {
namespace {

// The registry object type of accounts.
constexpr uint16_t kAccountObjectType = 0;
constexpr uint8_t kMailboxCollection = 1;
// The field that holds a stored object's value.
constexpr uint8_t kObjectField = 50;
constexpr uint8_t kUidCounterPrefix = 0x04;

v1::store::Bytes account_registry_key(uint64_t id) {
  v1::store::Bytes key;
  platform::codec::put_fixed_be<uint16_t>(key, kAccountObjectType);
  platform::codec::put_fixed_be<uint64_t>(key, id);
  return key;
}

}  // namespace

model::Result<v1::store::BlobStore> SourceV1::open_blob_store() {
  std::lock_guard lock(blobs_lock_);
  if (!blobs_) {
    TW_TRY(auto opened, open_v1_blob_store(store_, path_map_));
    blobs_ = std::move(opened);
  }
  return *blobs_;
}

model::Result<v1::store::BlobKeyRing> SourceV1::blob_encryption_keys() {
  std::lock_guard lock(ring_lock_);
  if (!ring_) {
    TW_TRY(auto loaded, load_v1_blob_keys(store_, path_map_));
    ring_ = std::move(loaded);
  }
  return *ring_;
}

model::Result<void> SourceV1::blob_store() {
  TW_CHECK(open_blob_store());
  return {};
}

model::Result<std::vector<model::AccountEntry>> SourceV1::accounts() {
  TW_TRY(auto totals, principal::account_change_totals(store_));

  v1::store::IterateParams range;
  range.subspace = v1::store::registry_object_subspace(kAccountObjectType);
  range.begin = account_registry_key(0);
  range.end = account_registry_key(UINT64_MAX);
  range.values = false;
  std::set<uint32_t> ids;
  auto scanned = store_.iterate(range, v1::store::key10_ids_closure(ids));
  if (!scanned) return std::unexpected(adapter_v1::from_v1_trc(std::move(scanned.error())));

  std::stable_sort(totals.begin(), totals.end(),
                   [](const principal::AccountTotal& a, const principal::AccountTotal& b) {
                     return a.account_id < b.account_id;
                   });
  std::vector<model::AccountEntry> out;
  out.reserve(ids.size());
  for (uint32_t id : ids) {
    auto it = std::lower_bound(totals.begin(), totals.end(), id,
                               [](const principal::AccountTotal& t, uint32_t v) { return t.account_id < v; });
    out.push_back({it != totals.end() && it->account_id == id ? it->total : 0, id});
  }
  return out;
}

model::Result<std::optional<model::Bytes>> SourceV1::read_blob(const model::BlobHash& hash) {
  TW_TRY(auto blobs, open_blob_store());
  TW_TRY(auto ring, blob_encryption_keys());
  return read_v1_blob(blobs, ring, hash);
}

model::Result<std::vector<bool>> SourceV1::blobs_exist(const std::vector<model::BlobHash>& hashes) {
  TW_TRY(auto blobs, open_blob_store());
  return v1_blobs_exist(blobs, hashes);
}

model::Result<model::GlobalPage> SourceV1::global_data(model::GlobalGroup group, std::optional<model::GlobalCursorBytes>,
                                                      uint64_t) {
  if (group != model::GlobalGroup::SpamModel)
    return std::unexpected(model::Error::not_yet_available("reading the v1 global data", "source"));
  TW_TRY(auto blobs, open_blob_store());
  TW_TRY(auto ring, blob_encryption_keys());
  return spam_model_page(blobs, ring);
}

model::Result<model::ChangeCounters> SourceV1::change_counters(uint32_t account_id, uint64_t) {
  TW_TRY(auto counters, principal::read_account_counters(store_, account_id));
  return principal::collection_change_counters(counters);
}

model::Result<model::AccountCounters> SourceV1::account_counters(uint32_t account_id) {
  TW_TRY(auto counters, principal::read_account_counters(store_, account_id));
  model::AccountCounters out;
  for (std::size_t c = 0; c < counters.document_ids.size(); ++c) out.collection_counters[c] = counters.document_ids[c];
  out.change_counter = counters.highest_change();

  std::vector<uint32_t> mailboxes;
  std::optional<uint32_t> after;
  for (;;) {
    TW_TRY(auto page, keys::scan_values(store_, account_id, kMailboxCollection, v1::store::Property{kObjectField},
                                        after, kMailboxPage));
    if (page.empty()) break;
    for (const auto& entry : page) mailboxes.push_back(entry.first);
    after = page.back().first;
  }
  if (mailboxes.empty()) return out;

  v1::store::IterateParams range;
  range.subspace = v1::store::kSubspaceCounter;
  range.begin = {kUidCounterPrefix};
  platform::codec::put_fixed_be<uint32_t>(range.begin, account_id);
  range.end = range.begin;
  range.end.insert(range.end.end(), {0xFF, 0xFF, 0xFF, 0xFF});
  const v1::store::Bytes prefix = range.begin;
  std::vector<std::pair<uint32_t, uint32_t>> uids;
  auto scanned = store_.iterate(range, [&](v1::store::ByteView key, v1::store::ByteView value) -> v1::store::Result<bool> {
    if (key.size() != 9 || !std::equal(prefix.begin(), prefix.end(), key.begin())) return true;
    if (value.size() != 8) {
      return std::unexpected(v1::store::with_value(
          v1::store::with_key(v1::store::Error(v1::trc::StoreEvent::DataCorruption).caused_by(TW_TRC_LOCATION), key),
          value));
    }
    const int64_t uid = platform::codec::decode_fixed_le<int64_t>(value.data());
    uids.emplace_back(platform::codec::decode_fixed_be<uint32_t>(key.data() + 5),
                      uid >= 0 && uid <= int64_t{UINT32_MAX} ? static_cast<uint32_t>(uid) : 0);
    return true;
  });
  if (!scanned) return std::unexpected(adapter_v1::from_v1_trc(std::move(scanned.error())));
  out.id_counters.reserve(mailboxes.size());
  for (uint32_t id : mailboxes) {
    auto it = std::lower_bound(uids.begin(), uids.end(), id,
                               [](const std::pair<uint32_t, uint32_t>& p, uint32_t v) { return p.first < v; });
    out.id_counters.emplace_back(id, it != uids.end() && it->first == id ? it->second : 0);
  }
  return out;
}

}  // namespace source_v1
