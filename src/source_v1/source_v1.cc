#include "source_v1/source_v1.h"

#include <algorithm>
#include <set>

#include "model/v1_store_error.h"
#include "platform/codec/fixed.h"
#include "platform/try.h"
#include "source_v1/principal.h"
#include "v1/store/scan_callbacks.h"
#include "v1/store/subspace.h"

namespace source_v1 {
namespace {

constexpr std::string_view kSourceHolder = "source";
// The registry object type of accounts.
constexpr uint16_t kAccountObjectType = 0;

v1::store::Bytes account_registry_key(uint64_t id) {
  v1::store::Bytes key;
  platform::codec::put_fixed_be<uint16_t>(key, kAccountObjectType);
  platform::codec::put_fixed_be<uint64_t>(key, id);
  return key;
}

}  // namespace

model::Result<void> SourceV1::blob_store() {
  return std::unexpected(model::Error::not_yet_available("opening the v1 blob store", kSourceHolder));
}

model::Result<std::vector<model::RegistryObject>> SourceV1::registry_objects(uint64_t) {
  return std::unexpected(model::Error::not_yet_available("listing the v1 registry objects", kSourceHolder));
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
  if (!scanned) return std::unexpected(model::from_v1_trc(std::move(scanned.error())));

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

model::Result<std::vector<model::LogRow>> SourceV1::read_log(uint32_t, model::LogKind, uint64_t, uint64_t,
                                                             uint32_t) {
  return std::unexpected(model::Error::not_yet_available("reading the v1 change log as model rows", kSourceHolder));
}

model::Result<model::ScanPage> SourceV1::scan_records(uint32_t, model::Collection,
                                                      std::optional<std::vector<uint8_t>>, uint32_t) {
  return std::unexpected(model::Error::not_yet_available("listing the objects of a v1 collection", kSourceHolder));
}

model::Result<model::ReadObjects> SourceV1::read_objects(uint32_t, model::Collection, const std::vector<uint32_t>&) {
  return std::unexpected(model::Error::not_yet_available("reading the objects of a v1 collection", kSourceHolder));
}

model::Result<std::optional<model::Bytes>> SourceV1::read_blob(const model::BlobHash&) {
  return std::unexpected(model::Error::not_yet_available("reading a v1 blob", kSourceHolder));
}

model::Result<model::AccountCounters> SourceV1::account_counters(uint32_t) {
  return std::unexpected(model::Error::not_yet_available("reading the v1 account counters", kSourceHolder));
}

}  // namespace source_v1
