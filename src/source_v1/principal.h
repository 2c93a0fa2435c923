// Per-account change totals of a version 1 store: the sum of an account's
// change counters (subspace "n", keys [0x01][account:4be][log collection]),
// read with one scan of every change counter.
//
// Only the log collections 0 and 2..9 count (mask 0x3FD over the key's last
// byte, for bytes below 32): Thread (1) and codes of 10 and above add
// nothing and their values are not looked at. A counter below 1 adds 0; the
// sum saturates at 2^64 - 1. A counted value that is not 8 bytes fails the
// scan with "store.data-corruption" carrying key and value.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "model/result.h"
#include "v1/store/bytes.h"
#include "v1/store/store.h"

namespace source_v1::principal {

inline constexpr uint8_t kChangeCounterPrefix = 0x01;
inline constexpr uint32_t kCountedLogCollections = 0x3FD;

// Whether the change counter of log collection `code` counts towards the
// account's total.
constexpr bool counts_towards_total(uint8_t code) {
  return code < 32 && ((kCountedLogCollections >> code) & 1u) != 0;
}

// a + b, at most 2^64 - 1.
constexpr uint64_t saturating_add(uint64_t a, uint64_t b) { return b > UINT64_MAX - a ? UINT64_MAX : a + b; }

struct AccountTotal {
  uint64_t total = 0;
  uint32_t account_id = 0;
  friend bool operator==(const AccountTotal&, const AccountTotal&) = default;
};

// Folds change counter entries, delivered in key order, into one total per
// account (consecutive keys of one account merge into one entry). Keys that
// are not 6-byte change counter keys are skipped.
class ChangeTotals {
 public:
  v1::store::Result<void> add(v1::store::ByteView key, v1::store::ByteView value);
  const std::vector<AccountTotal>& totals() const { return totals_; }
  std::vector<AccountTotal> take() { return std::move(totals_); }

 private:
  std::vector<AccountTotal> totals_;
};

// The totals of every account with at least one change counter key, in key
// (account id) order. Store errors arrive through adapter_v1::from_v1_trc.
model::Result<std::vector<AccountTotal>> account_change_totals(const v1::store::Store& store);

// The counters of one account: the document id counters of collections
// 0..13 (keys [0x00][account][collection]; set when 1 <= value < 2^32) and
// the change counters of log collections 0..9 (negative, absent or
// uncounted ones 0).
struct AccountCounterValues {
  std::array<std::optional<uint32_t>, 14> document_ids{};
  std::array<uint64_t, 10> changes{};
  // The highest change counter.
  uint64_t highest_change() const;
  friend bool operator==(const AccountCounterValues&, const AccountCounterValues&) = default;
};

// Folds one counter entry of the account into `out`: 6-byte keys with
// the prefix [0x00|0x01][account]; others are ignored. A read value that is
// not 8 bytes is "store.data-corruption" carrying key and value.
v1::store::Result<void> fold_account_counter(uint32_t account_id, v1::store::ByteView key,
                                             v1::store::ByteView value, AccountCounterValues& out);

// Two scans: the change counters, then the document id counters.
model::Result<AccountCounterValues> read_account_counters(const v1::store::Store& store, uint32_t account_id);

// The 27 change counters of the model: collections 0..13, log collections
// Email..CalendarEventNotification, then the four vanished ones.
std::array<uint64_t, 27> collection_change_counters(const AccountCounterValues& counters);

}  // namespace source_v1::principal
