#include <gtest/gtest.h>

#include <set>

#include "error_helpers.h"
#include "v1/store/ephemeral_store.h"
#include "v1/store/fs_error.h"
#include "v1/store/intersect.h"
#include "v1/store/codec/retry_delay.h"
#include "v1/store/scan_callbacks.h"
#include "v1/store/store.h"

namespace v1::store {
namespace {

TEST(RetryDelay, StaysWithinTheCap) {
  struct Case {
    uint32_t attempt;
    int64_t cap;
  };
  for (auto c : {Case{0, 250}, Case{3, 2000}, Case{11, 512000}, Case{12, 1000000}, Case{40, 1000000}}) {
    int64_t max_seen = 0;
    for (int i = 0; i < 2000; ++i) {
      const auto d = codec::retry_delay(c.attempt).count();
      ASSERT_GE(d, 0);
      ASSERT_LE(d, c.cap);
      max_seen = std::max<int64_t>(max_seen, d);
    }
    EXPECT_GT(max_seen, c.cap / 2) << c.attempt;  // spread over the whole interval
  }
}

TEST(IntersectSorted, Cases) {
  std::vector<uint64_t> v{1, 3, 5, 7};
  registry::query::intersect_sorted(v, std::vector<uint64_t>{2, 3, 4, 7, 9});
  EXPECT_EQ(v, (std::vector<uint64_t>{3, 7}));
  std::vector<uint64_t> w{1, 2};
  registry::query::intersect_sorted(w, {});
  EXPECT_TRUE(w.empty());
  std::vector<uint64_t> e;
  registry::query::intersect_sorted(e, std::vector<uint64_t>{1});
  EXPECT_TRUE(e.empty());
}

TEST(FsError, ReasonOnly) {
  Error e = fs_error_into_trc(std::make_error_code(std::errc::no_such_file_or_directory));
  EXPECT_EQ(testing::event_name(e), "store.filesystem-error");
  EXPECT_EQ(testing::context_keys(e), (std::vector<std::string>{"reason"}));
}

class ScanCallbacks : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteBatch b;
    for (Bytes k : {Bytes{0, 0, 0, 5}, Bytes{1, 0, 0, 0, 0, 9}, Bytes{9, 9, 0, 0, 0, 0, 0, 0, 0, 7},
                    Bytes{9, 9, 0, 0, 0, 1, 0, 0, 0, 8}, Bytes{9, 9, 0, 0, 0, 0, 0, 0, 3}}) {
      b.set(Raw{k, 't'}, {'v'});
    }
    ASSERT_TRUE(store.commit(b));
  }
  IterateParams all() {
    IterateParams p;
    p.subspace = 't';
    p.end = Bytes(12, 0xFF);
    return p;
  }
  Store store{EphemeralStore::create()};
};

TEST_F(ScanCallbacks, DocumentIds) {
  std::set<uint32_t> ids;
  ASSERT_TRUE(store.iterate(all(), document_ids_closure(ids)));
  EXPECT_EQ(ids, (std::set<uint32_t>{3, 5, 7, 8, 9}));
  std::set<uint32_t> filtered;
  const std::set<uint32_t> none;
  ASSERT_TRUE(store.iterate(all(), document_set_closure(filtered, none)));
  EXPECT_TRUE(filtered.empty());
  const std::set<uint32_t> filter{5, 6};
  ASSERT_TRUE(store.iterate(all(), document_set_closure(filtered, filter)));
  EXPECT_EQ(filtered, (std::set<uint32_t>{5}));

  WriteBatch b;
  b.set(Raw{{0, 1, 2}, 't'}, {});
  ASSERT_TRUE(store.commit(b));
  auto r = store.iterate(all(), document_ids_closure(ids));
  ASSERT_FALSE(r);
  EXPECT_EQ(testing::event_name(r.error()), "store.data-corruption");
}

TEST_F(ScanCallbacks, TenByteKeys) {
  std::set<uint32_t> ids;
  ASSERT_TRUE(store.iterate(all(), key10_ids_closure(ids)));
  EXPECT_EQ(ids, (std::set<uint32_t>{7}));
  std::vector<std::pair<Bytes, Bytes>> kv;
  ASSERT_TRUE(store.iterate(all(), collect_key_values_closure(kv, 1)));
  ASSERT_EQ(kv.size(), 1u);
  EXPECT_EQ(kv[0].first, (Bytes{9, 9, 0, 0, 0, 0, 0, 0, 0, 7}));
  std::vector<std::tuple<Bytes, uint64_t, Bytes>> keyed;
  ASSERT_TRUE(store.iterate(all(), collect_keyed_values_closure(keyed, 10)));
  ASSERT_EQ(keyed.size(), 2u);
  EXPECT_EQ(std::get<1>(keyed[1]), (1ull << 32) | 8);
  std::map<std::pair<uint8_t, Bytes>, Bytes> ranges;
  ASSERT_TRUE(store.iterate(all(), collect_range_values_closure(ranges, 't')));
  EXPECT_EQ(ranges.size(), 5u);
}

TEST(NodeLease, ReadsWellFormedLeases) {
  std::vector<build::NodeLease> leases;
  auto fn = build::node_lease_closure(leases, 100);
  Bytes value{0, 0, 0, 0, 0, 0, 0, 90, 'h', 'o', 's', 't'};
  ASSERT_TRUE(*fn(Bytes{1, 0, 5}, value));
  ASSERT_TRUE(*fn(Bytes{1, 0, 6}, Bytes{0, 0, 0, 0, 0, 0, 0, 90}));          // empty host: skipped
  ASSERT_TRUE(*fn(Bytes{1, 0, 7}, Bytes{0, 0, 0, 0, 0, 0, 0, 90, 0xC3}));    // invalid UTF-8
  ASSERT_TRUE(*fn(Bytes{2, 0, 5}, value));                                    // another key shape
  ASSERT_EQ(leases.size(), 1u);
  EXPECT_EQ(leases[0].host, "host");
  EXPECT_EQ(leases[0].expiry, 90u);
  EXPECT_EQ(leases[0].expired_for, 10u);
  EXPECT_EQ(leases[0].node_id, 5);
}

}  // namespace
}  // namespace v1::store
