#include "source_v1/principal.h"

#include <algorithm>

#include "adapter_v1/store_error.h"
#include "platform/codec/fixed.h"
#include "v1/store/subspace.h"

namespace source_v1::principal {
namespace {

v1::store::Error counter_corruption(v1::store::ByteView key, v1::store::ByteView value) {
  return v1::store::with_value(
      v1::store::with_key(v1::store::Error(v1::trc::StoreEvent::DataCorruption).caused_by(TW_TRC_LOCATION), key),
      value);
}

v1::store::Bytes account_counter_key(uint8_t prefix, uint32_t account_id) {
  v1::store::Bytes key{prefix};
  platform::codec::put_fixed_be<uint32_t>(key, account_id);
  return key;
}

}  // namespace

v1::store::Result<void> ChangeTotals::add(v1::store::ByteView key, v1::store::ByteView value) {
  if (key.size() != 6 || key[0] != kChangeCounterPrefix) return {};
  const uint32_t account = platform::codec::decode_fixed_be<uint32_t>(key.data() + 1);
  if (totals_.empty() || totals_.back().account_id != account) totals_.push_back({0, account});
  if (!counts_towards_total(key[5])) return {};
  if (value.size() != 8) return std::unexpected(counter_corruption(key, value));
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
  if (!scanned) return std::unexpected(adapter_v1::from_v1_trc(std::move(scanned.error())));
  return totals.take();
}

uint64_t AccountCounterValues::highest_change() const {
  uint64_t highest = 0;
  for (uint64_t c : changes) highest = std::max(highest, c);
  return highest;
}

v1::store::Result<void> fold_account_counter(uint32_t account_id, v1::store::ByteView key,
                                             v1::store::ByteView value, AccountCounterValues& out) {
  if (key.size() != 6 || key[0] > kChangeCounterPrefix ||
      platform::codec::decode_fixed_be<uint32_t>(key.data() + 1) != account_id) {
    return {};
  }
  const uint8_t code = key[5];
  const bool change = key[0] == kChangeCounterPrefix;
  if (change ? !(code < 10 && counts_towards_total(code)) : code >= out.document_ids.size()) return {};
  if (value.size() != 8) return std::unexpected(counter_corruption(key, value));
  const int64_t counter = platform::codec::decode_fixed_le<int64_t>(value.data());
  if (change) {
    out.changes[code] = counter > 0 ? static_cast<uint64_t>(counter) : 0;
  } else if (counter >= 1 && counter <= int64_t{UINT32_MAX}) {
    out.document_ids[code] = static_cast<uint32_t>(counter);
  }
  return {};
}

model::Result<AccountCounterValues> read_account_counters(const v1::store::Store& store, uint32_t account_id) {
  AccountCounterValues out;
  for (uint8_t prefix : {kChangeCounterPrefix, uint8_t{0x00}}) {
    v1::store::IterateParams range;
    range.subspace = v1::store::kSubspaceCounter;
    range.begin = account_counter_key(prefix, account_id);
    range.end = range.begin;
    range.end.push_back(0xFF);
    auto scanned =
        store.iterate(range, [&](v1::store::ByteView key, v1::store::ByteView value) -> v1::store::Result<bool> {
          auto folded = fold_account_counter(account_id, key, value, out);
          if (!folded) return std::unexpected(std::move(folded.error()));
          return true;
        });
    if (!scanned) return std::unexpected(adapter_v1::from_v1_trc(std::move(scanned.error())));
  }
  return out;
}

std::array<uint64_t, 27> collection_change_counters(const AccountCounterValues& counters) {
  const auto& g = counters.changes;
  const uint64_t highest = counters.highest_change();
  return {
      // email, mailbox, thread, identity, emailSubmission, sieveScript,
      // pushSubscription, principal, calendar, calendarEvent, addressBook,
      // contactCard, fileNode, calendarEventNotification
      g[0], g[0], highest, g[5], g[6], g[7], highest, highest, g[2], g[2], g[3], g[3], g[4], g[8],
      // Email, Thread, Calendar, AddressBook, FileNode, Identity,
      // EmailSubmission, SieveScript, CalendarEventNotification
      g[0], g[0], g[2], g[3], g[4], g[5], g[6], g[7], g[8],
      // the vanished items of Email, Calendar, AddressBook, FileNode
      g[0], g[2], g[3], g[4]};
}

}  // namespace source_v1::principal
