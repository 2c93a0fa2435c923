// The change counters of the account listing: point reads run as up to 32
// tasks at once over a real SQLite store, and a RocksDB scan's values give
// the counters directly.
#include "source_v016/change_counters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "source_v016/source_v016.h"
#include "v016/store/ephemeral_store.h"
#include "v016/store/registry/registry.h"
#include "support/sqlite_store.h"
#include "v016/store/sqlite/sqlite_store.h"

namespace source_v016 {
namespace {

using v016::store::Backend;
using v016::store::ByteView;
using v016::store::Bytes;
using v016::store::RegistryClass;
using v016::store::Result;
using v016::store::Store;
using v016::store::StoreKind;
using v016::store::ValueClass;
using v016::store::WriteBatch;

// Forwards every call to `inner`. Counter reads are counted while in
// flight: the first ones wait until `gate` reads are in flight at once (or a
// second passed), so a listing that reads one after another shows a
// maximum of 1. `kind_` may pretend another back end, and `short_value`
// makes the scan hand on a value of three bytes for that key.
class CountingBackend : public Backend {
 public:
  CountingBackend(std::shared_ptr<Backend> inner, std::size_t gate) : inner_(std::move(inner)), gate_(gate) {}

  StoreKind kind() const override { return kind_.value_or(inner_->kind()); }
  Result<bool> get_value(uint8_t s, ByteView k, const v016::store::ValueReader& r) override { return inner_->get_value(s, k, r); }
  Result<bool> exists(uint8_t s, ByteView k) override { return inner_->exists(s, k); }
  Result<void> delete_range(uint8_t s, ByteView l, ByteView u) override { return inner_->delete_range(s, l, u); }
  Result<v016::store::CommittedIds> write(std::span<const uint32_t> a, std::span<const v016::store::Operation> o) override {
    return inner_->write(a, o);
  }
  Result<void> iterate(const v016::store::ScanRange& range, const v016::store::IterateCallback& callback) override {
    ++scans;
    if (!short_value) return inner_->iterate(range, callback);
    return inner_->iterate(range, [&](ByteView key, ByteView value) -> Result<bool> {
      if (key.size() == 4 && Bytes(key.begin(), key.end()) == *short_value) return callback(key, value.first(3));
      return callback(key, value);
    });
  }
  Result<int64_t> get_counter(uint8_t s, ByteView k) override {
    {
      std::unique_lock lock(mutex_);
      const std::size_t now = ++in_flight_;
      max_in_flight = std::max(max_in_flight.load(), now);
      ++reads;
      if (now >= gate_) open_ = true;
      cv_.notify_all();
      if (!cv_.wait_for(lock, std::chrono::seconds(1), [&] { return open_; })) open_ = true;
    }
    auto r = inner_->get_counter(s, k);
    std::lock_guard lock(mutex_);
    --in_flight_;
    return r;
  }

  std::optional<StoreKind> kind_;
  std::optional<Bytes> short_value;
  std::atomic<std::size_t> max_in_flight{0};
  std::atomic<std::size_t> reads{0};
  std::atomic<std::size_t> scans{0};

 private:
  std::shared_ptr<Backend> inner_;
  std::size_t gate_;
  std::mutex mutex_;
  std::condition_variable cv_;
  std::size_t in_flight_ = 0;
  bool open_ = false;
};

SourceV016 counted_source(Store store) {
  SourceV016::Parts parts;
  parts.data = store;
  parts.blobs = v016::store::blob::BlobStore::over(store);
  return SourceV016(std::move(parts));
}

TEST(ChangeCounters, TwoThousandAccountsOnSqliteReadUpTo32AtOnce) {
  tw::testing::TempDir dir;
  auto sqlite = tw::testing::open_sqlite_with_tables<v016::store::sqlite::SqliteStore>(dir / "data.db");
  ASSERT_TRUE(sqlite);
  constexpr uint32_t kAccounts = 2000;
  {
    const Store writer(sqlite);
    WriteBatch b;
    for (uint32_t id = 1; id <= kAccounts; ++id) {
      b.set(RegistryClass::Object{0, id}, {0xFF});
      b.with_account_id(id).add_counter(ValueClass::ChangeIdCounter{}, id % 7 == 0 ? -int64_t{id} : int64_t{id});
    }
    auto r = writer.commit(b);
    ASSERT_TRUE(r) << r.error().to_string();
  }
  auto counting = std::make_shared<CountingBackend>(sqlite, kCounterReadsInFlight);
  SourceV016 source = counted_source(Store(counting));
  auto listed = source.accounts();
  ASSERT_TRUE(listed) << listed.error().to_string();
  ASSERT_EQ(listed->size(), kAccounts);
  for (uint32_t id = 1; id <= kAccounts; ++id) {
    EXPECT_EQ((*listed)[id - 1], (model::AccountEntry{id % 7 == 0 ? 0 : uint64_t{id}, id})) << id;
  }
  // One read per stored counter; the store keeps no counter that ends at 0
  // or below.
  EXPECT_EQ(counting->reads.load(), kAccounts - kAccounts / 7);
  EXPECT_EQ(counting->max_in_flight.load(), kCounterReadsInFlight);
}

TEST(ChangeCounters, RocksDbTakesTheCountersFromTheScan) {
  auto inner = v016::store::EphemeralStore::create();
  {
    const Store writer(inner);
    WriteBatch b;
    for (uint32_t id : {1u, 2u, 3u}) {
      b.set(RegistryClass::Object{0, id}, {0xFF});
      b.with_account_id(id).add_counter(ValueClass::ChangeIdCounter{}, id == 2 ? -4 : 10 * int64_t{id});
    }
    ASSERT_TRUE(writer.commit(b));
  }
  auto rocks = std::make_shared<CountingBackend>(inner, 1);
  rocks->kind_ = StoreKind::RocksDb;
  auto listed = counted_source(Store(rocks)).accounts();
  ASSERT_TRUE(listed) << listed.error().to_string();
  EXPECT_EQ(*listed, (std::vector<model::AccountEntry>{{10, 1}, {0, 2}, {30, 3}}));
  EXPECT_EQ(rocks->reads.load(), 0u) << "no point reads";

  rocks->short_value = Bytes{0, 0, 0, 2};
  auto refused = counted_source(Store(rocks)).accounts();
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), model::Error::fatal("invalid change counter value"));
}

TEST(ChangeCounters, ATaskCarriesItsPositionBesideAFailedRead) {
  const ChangeCounterOutput out = change_counter_task(Store(), 17, 4);
  EXPECT_EQ(out.position, 17u);
  ASSERT_FALSE(out.counter);
  EXPECT_EQ(out.counter.error().error_class(), model::ErrorClass::Fatal) << out.counter.error().to_string();
}

}  // namespace
}  // namespace source_v016
