#include "source_v1/principal.h"

#include "model/v1_store_error.h"
#include "platform/codec/fixed.h"
#include "v1/store/subspace.h"

namespace source_v1::principal {

v1::store::Result<void> ChangeTotals::add(v1::store::ByteView key, v1::store::ByteView value) {
  if (key.size() != 6 || key[0] != kChangeCounterPrefix) return {};
  const uint32_t account = platform::codec::decode_fixed_be<uint32_t>(key.data() + 1);
  if (totals_.empty() || totals_.back().account_id != account) totals_.push_back({0, account});
  if (!counts_towards_total(key[5])) return {};
  if (value.size() != 8) {
    return std::unexpected(v1::store::with_value(
        v1::store::with_key(v1::store::Error(v1::trc::StoreEvent::DataCorruption).caused_by(TW_TRC_LOCATION), key),
        value));
  }
  const int64_t counter = platform::codec::decode_fixed_le<int64_t>(value.data());
  if (counter > 0) totals_.back().total = saturating_add(totals_.back().total, static_cast<uint64_t>(counter));
  return {};
}

model::Result<std::vector<AccountTotal>> account_change_totals(const v1::store::Store& store) {
  v1::store::IterateParams range;
  range.subspace = v1::store::kSubspaceCounter;
  range.begin = {kChangeCounterPrefix};
  range.end = {kChangeCounterPrefix, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  ChangeTotals totals;
  auto scanned = store.iterate(range, [&](v1::store::ByteView key, v1::store::ByteView value) -> v1::store::Result<bool> {
    auto added = totals.add(key, value);
    if (!added) return std::unexpected(std::move(added.error()));
    return true;
  });
  if (!scanned) return std::unexpected(model::from_v1_trc(std::move(scanned.error())));
  return totals.take();
}

}  // namespace source_v1::principal
