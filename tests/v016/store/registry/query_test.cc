#include "v016/store/registry/query.h"

#include <gtest/gtest.h>

#include "../error_helpers.h"
#include "v016/store/ephemeral_store.h"

namespace v016::store::registry {
namespace {

using testing::event_name;

constexpr uint16_t K = 11;
constexpr uint16_t P = 7;
constexpr uint16_t Q = 8;

class QueryTest : public ::testing::Test {
 protected:
  Store store{EphemeralStore::create()};

  void markers(std::initializer_list<uint64_t> ids) {
    WriteBatch b;
    for (uint64_t id : ids) b.set(RegistryClass::IdMarker{K, id}, {});
    ASSERT_TRUE(store.commit(b));
  }
  void indexed(uint64_t id, uint16_t property, std::string_view value) {
    WriteBatch b;
    b.write_index_entries(K, id, std::vector<IndexEntry>{IndexEntry::Index{property, IndexValue::text(value)}}, true);
    ASSERT_TRUE(store.commit(b));
  }
  std::vector<uint64_t> run(RegistryQuery q) {
    auto r = query(store, q);
    EXPECT_TRUE(r) << (r ? "" : r.error().to_string());
    return r ? *r : std::vector<uint64_t>{};
  }
  static QueryFilter filter(uint16_t property, QueryOperator op, std::string_view v) {
    return {property, op, QueryValue::text(v), false};
  }
};

using Ids = std::vector<uint64_t>;

TEST_F(QueryTest, WithoutFiltersListsMarkers) {
  markers({1, 2, 3, 5, 6, 7, 8, 9, 10});
  markers({4});
  EXPECT_EQ(run({K, {}, 3, RegistryQuery::Offset{2}}), (Ids{3, 4, 5}));
  EXPECT_EQ(run({K, {}, 2, RegistryQuery::Anchor{4}}), (Ids{5, 6}));
  EXPECT_EQ(run({K, {}, {}, {}}).size(), 10u);
  EXPECT_TRUE(run({K, {}, {}, RegistryQuery::Anchor{UINT64_MAX}}).empty());
}

TEST_F(QueryTest, AnchorOfAMissingObject) {
  markers({1, 2, 3, 5, 6});
  EXPECT_EQ(run({K, {}, 2, RegistryQuery::Anchor{4}}), (Ids{5, 6}));
}

TEST_F(QueryTest, SingleFilterPagesInsideTheScan) {
  for (uint64_t id = 1; id <= 5; ++id) indexed(id, P, "x");
  EXPECT_EQ(run({K, {filter(P, QueryOperator::Equal, "x")}, {}, RegistryQuery::Anchor{3}}), (Ids{4, 5}));
  EXPECT_TRUE(run({K, {filter(P, QueryOperator::Equal, "x")}, {}, RegistryQuery::Anchor{99}}).empty());
  EXPECT_EQ(run({K, {filter(P, QueryOperator::Equal, "x")}, 2, RegistryQuery::Offset{1}}), (Ids{2, 3}));

  // Limited range matches come in index order (value, then id) and are
  // sorted afterwards.
  indexed(9, Q, "b");
  indexed(2, Q, "c");
  indexed(5, Q, "d");
  EXPECT_EQ(run({K, {filter(Q, QueryOperator::GreaterThan, "a")}, 2, {}}), (Ids{2, 9}));
}

TEST_F(QueryTest, Comparisons) {
  indexed(1, P, "ab");
  indexed(2, P, "abc");
  indexed(3, P, "b");
  indexed(4, P, "aa");
  indexed(5, Q, "zz");  // another property
  EXPECT_EQ(run({K, {filter(P, QueryOperator::GreaterThan, "ab")}, {}, {}}), (Ids{2, 3}));
  EXPECT_EQ(run({K, {filter(P, QueryOperator::GreaterEqualThan, "ab")}, {}, {}}), (Ids{1, 2, 3}));
  EXPECT_EQ(run({K, {filter(P, QueryOperator::LowerThan, "ab")}, {}, {}}), (Ids{4}));
  EXPECT_EQ(run({K, {filter(P, QueryOperator::LowerEqualThan, "ab")}, {}, {}}), (Ids{1, 4}));
  EXPECT_EQ(run({K, {filter(P, QueryOperator::Equal, "ab")}, {}, {}}), (Ids{1}));
}

TEST_F(QueryTest, FiltersIntersect) {
  for (uint64_t id : {1, 2, 3}) indexed(id, P, "x");
  for (uint64_t id : {2, 3, 4}) indexed(id, Q, "y");
  EXPECT_EQ(run({K, {filter(P, QueryOperator::Equal, "x"), filter(Q, QueryOperator::Equal, "y")}, {}, {}}), (Ids{2, 3}));
  EXPECT_EQ(run({K, {filter(P, QueryOperator::Equal, "x"), filter(Q, QueryOperator::Equal, "y")}, 1, RegistryQuery::Offset{1}}),
            (Ids{3}));
  // A first filter without matches ends the query: the second, which would
  // fail, is never evaluated.
  RegistryQuery q{K, {filter(P, QueryOperator::Equal, "none"), {Q, QueryOperator::TextMatch, QueryValue::u64(1), false}}, {}, {}};
  EXPECT_TRUE(run(q).empty());
}

TEST_F(QueryTest, RangeMatchesRepeatPerValue) {
  indexed(1, P, "m1");
  indexed(1, P, "m2");
  indexed(2, P, "m3");
  indexed(1, Q, "y");
  EXPECT_EQ(run({K, {filter(P, QueryOperator::GreaterThan, "m")}, {}, {}}), (Ids{1, 1, 2}));
  EXPECT_EQ(run({K, {filter(P, QueryOperator::GreaterThan, "m"), filter(Q, QueryOperator::Equal, "y")}, {}, {}}), (Ids{1}));
}

TEST_F(QueryTest, TextMatch) {
  for (uint64_t id : {1, 2}) indexed(id, P, "hello");
  for (uint64_t id : {2, 3}) indexed(id, P, "world");
  EXPECT_EQ(run({K, {filter(P, QueryOperator::TextMatch, "Hello, World")}, {}, {}}), (Ids{2}));
  EXPECT_EQ(run({K, {filter(P, QueryOperator::TextMatch, "WORLD")}, {}, {}}), (Ids{2, 3}));
  EXPECT_TRUE(run({K, {filter(P, QueryOperator::TextMatch, "a b")}, {}, {}}).empty());
  EXPECT_TRUE(run({K, {filter(P, QueryOperator::TextMatch, "a")}, {}, {}}).empty());
  EXPECT_TRUE(run({K, {filter(P, QueryOperator::TextMatch, "hello missing")}, {}, {}}).empty());
  EXPECT_TRUE(run({K, {filter(P, QueryOperator::TextMatch, "missing hello")}, {}, {}}).empty());

  auto r = query(store, {K, {{P, QueryOperator::TextMatch, QueryValue::u64(5), false}}, {}, {}});
  ASSERT_FALSE(r);
  EXPECT_EQ(event_name(r.error()), "registry.not-supported");
  EXPECT_EQ(testing::text_of(r.error(), trc::Key::Details), "TextMatch operator only supports string values");
}

TEST_F(QueryTest, CollectorPaging) {
  RegistryQuery one{K, {filter(P, QueryOperator::TextMatch, "ab")}, {}, {}};
  EXPECT_FALSE(QueryCollector::make(one).unpaged);
  one.filters[0].value = QueryValue::text("ab cd");
  EXPECT_TRUE(QueryCollector::make(one).unpaged);
  one.filters[0].value = QueryValue::text("a");
  EXPECT_FALSE(QueryCollector::make(one).unpaged);
  EXPECT_FALSE(QueryCollector::make({K, {}, {}, {}}).unpaged);
}

TEST_F(QueryTest, UniqueIndex) {
  WriteBatch b;
  for (uint64_t id : {4, 6}) {
    const std::string name = id == 4 ? "alpha" : "beta";
    b.write_index_entries(K, id, std::vector<IndexEntry>{IndexEntry::Unique{P, true, IndexValue::text(name), IndexValue::none()}},
                          true);
  }
  ASSERT_TRUE(store.commit(b));
  QueryFilter f{P, QueryOperator::Equal, QueryValue::text("beta"), true};
  EXPECT_EQ(run({K, {f}, {}, {}}), (Ids{6}));
  f.op = QueryOperator::GreaterEqualThan;
  f.value = QueryValue::text("alpha");
  EXPECT_EQ(run({K, {f}, {}, {}}), (Ids{4, 6}));
  f.op = QueryOperator::LowerThan;
  f.value = QueryValue::text("beta");
  EXPECT_EQ(run({K, {f}, {}, {}}), (Ids{4}));
}

TEST(IntersectTest, KeepsCommonIdsInPlace) {
  std::vector<uint64_t> a = {1, 2, 2, 5, 7, 9};
  intersect_ids(a, {2, 3, 7, 8});
  EXPECT_EQ(a, (Ids{2, 7}));
  std::vector<uint64_t> b = {1, 2};
  intersect_ids(b, {});
  EXPECT_TRUE(b.empty());
}

}  // namespace
}  // namespace v016::store::registry
