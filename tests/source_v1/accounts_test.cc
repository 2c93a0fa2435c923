// The account listing of the v1 source and the per-account change totals.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "model/error.h"
#include "adapter_v1/store_error.h"
#include "source_v1/principal.h"
#include "source_v1/source_v1.h"
#include "v1_store.h"

namespace source_v1 {
namespace {

using principal::AccountTotal;
using principal::ChangeTotals;

class Accounts : public test_support::V1Store {
 protected:
  std::vector<model::AccountEntry> list() {
    SourceV1 source(store_);
    auto got = source.accounts();
    EXPECT_TRUE(got) << got.error().to_string();
    return got ? *got : std::vector<model::AccountEntry>{};
  }
};

TEST_F(Accounts, EmptyStoreListsNothing) { EXPECT_TRUE(list().empty()); }

TEST_F(Accounts, JoinsAccountObjectsWithTheirCountedChangeCounters) {
  // Registry records written out of id order; 2^32 is not an account id.
  for (uint64_t id : {9ull, 0ull, 0xFFFFFFFFull, 0x100000000ull, 4ull}) put_account(id);
  // Account 4: Email 5 + Calendar 7 + ShareNotification 11; Thread and code
  // 10 add nothing.
  add_counter(change_counter_key(4, 0), 5);
  add_counter(change_counter_key(4, 2), 7);
  add_counter(change_counter_key(4, 9), 11);
  add_counter(change_counter_key(4, 1), 1000);
  add_counter(change_counter_key(4, 10), 1000);
  // Account 9: only a negative AddressBook counter, which counts as 0.
  add_counter(change_counter_key(9, 3), 1);
  add_counter(change_counter_key(9, 3), -6);
  // Account 5 has counters but no Account object.
  add_counter(change_counter_key(5, 0), 3);
  const std::vector<model::AccountEntry> want{{0, 0}, {23, 4}, {0, 9}, {0, 0xFFFFFFFFu}};
  EXPECT_EQ(list(), want);
}

TEST_F(Accounts, ChangeTotalsSaturate) {
  constexpr int64_t kMax = INT64_MAX;
  add_counter(change_counter_key(1, 0), kMax);
  add_counter(change_counter_key(1, 2), kMax);
  add_counter(change_counter_key(2, 0), kMax);
  add_counter(change_counter_key(2, 2), kMax);
  add_counter(change_counter_key(2, 3), kMax);
  auto got = principal::account_change_totals(store_);
  ASSERT_TRUE(got) << got.error().to_string();
  const std::vector<AccountTotal> want{{UINT64_MAX - 1, 1}, {UINT64_MAX, 2}};
  EXPECT_EQ(*got, want);
}

// Values of another length than 8 bytes cannot come out of the SQLite
// counter table, so the fold is fed directly.
TEST(ChangeTotalsFold, ShortCountedValueIsCorruptionUncountedIsIgnored) {
  const v1::store::Bytes eight(8, 0);
  const v1::store::Bytes four{1, 0, 0, 0};
  struct Case {
    uint8_t log_collection;
    bool fails;
  };
  for (const Case& c : {Case{3, true}, Case{0, true}, Case{1, false}, Case{10, false}, Case{200, false}}) {
    ChangeTotals totals;
    const v1::store::Bytes first{0x01, 0, 0, 0, 7, 0};
    const v1::store::Bytes second{0x01, 0, 0, 0, 7, c.log_collection};
    ASSERT_TRUE(totals.add(first, eight));
    auto added = totals.add(second, four);
    EXPECT_EQ(!added, c.fails) << int(c.log_collection);
    if (!added) {
      const model::Error e = adapter_v1::from_v1_trc(std::move(added.error()));
      EXPECT_EQ(e.error_class(), model::ErrorClass::Account);
    }
  }
  // Other keys are skipped entirely.
  ChangeTotals other;
  const v1::store::Bytes five_bytes{0x01, 0, 0, 0, 7};
  const v1::store::Bytes document_counter{0x00, 0, 0, 0, 7, 0};
  ASSERT_TRUE(other.add(five_bytes, four));
  ASSERT_TRUE(other.add(document_counter, four));
  EXPECT_TRUE(other.totals().empty());
}

}  // namespace
}  // namespace source_v1
