#include "v016/store/registry/registry.h"

#include <gtest/gtest.h>

#include "v016/store/error_helpers.h"
#include "v016/store/ephemeral_store.h"
#include "v016/store/registry/index_entries.h"

namespace v016::store::registry {
namespace {

using testing::event_name;
using testing::hex;
using v016::registry::IndexKey;
using v016::registry::IndexValue;
using v016::registry::Property;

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
    write_index_entries(b, K, id, {IndexKey::index(Property(property), IndexValue::text(std::string(value)))}, true);
    ASSERT_TRUE(store.commit(b));
  }
  std::vector<uint64_t> run(RegistryQuery q) {
    auto r = Registry(store).query(q);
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

  auto r = Registry(store).query({K, {{P, QueryOperator::TextMatch, QueryValue::u64(5), false}}, {}, {}});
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
    write_index_entries(b, K, id, {IndexKey::unique(Property(P), IndexValue::text(name))}, true);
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

// Runs a callback over (key, value) records as a scan would; the number of
// records it was given before it stopped or failed.
Result<int> feed(const IterateCallback& cb, const std::vector<std::pair<Bytes, Bytes>>& records) {
  int calls = 0;
  for (const auto& [k, v] : records) {
    ++calls;
    auto r = cb(k, v);
    if (!r) return std::unexpected(std::move(r.error()));
    if (!*r) break;
  }
  return calls;
}

TEST(QueryClosureTest, IndexKeys) {
  // P = kind 11, property 7.
  const Bytes ab = {'a', 'b'};
  struct Case {
    const char* name;
    QueryOperator op;
    std::vector<std::pair<Bytes, Bytes>> keys;
    int calls;
    Ids ids;
  };
  const std::vector<Case> cases = {
      {"equal takes the same value only",
       QueryOperator::Equal,
       {{hex("000B0007 6162 0000000000000005"), {}}, {hex("000B0007 616263 0000000000000006"), {}}},
       2,
       {5}},
      {"greater skips the value itself",
       QueryOperator::GreaterThan,
       {{hex("000B0007 6162 0000000000000005"), {}}, {hex("000B0007 616263 0000000000000006"), {}}, {hex("000B0007 62 0000000000000001"), {}}},
       3,
       {6, 1}},
      {"a key of the next property stops",
       QueryOperator::GreaterEqualThan,
       {{hex("000B0007 6162 0000000000000005"), {}}, {hex("000B0008 6162 0000000000000006"), {}}, {hex("000B0007 6162 0000000000000007"), {}}},
       2,
       {5}},
      {"a key shorter than the prefix stops", QueryOperator::Equal, {{hex("000B00"), {}}, {hex("000B0007 6162 0000000000000005"), {}}}, 1, {}},
  };
  for (const Case& c : cases) {
    QueryCollector collector;
    auto r = feed(Registry::query_index_closure(11, 7, c.op, ab, collector), c.keys);
    ASSERT_TRUE(r) << c.name;
    EXPECT_EQ(*r, c.calls) << c.name;
    EXPECT_EQ(collector.ids, c.ids) << c.name;
  }

  QueryCollector limited;
  limited.limit = 1;
  auto stop = feed(Registry::query_index_closure(11, 7, QueryOperator::Equal, ab, limited),
                   {{hex("000B0007 6162 0000000000000005"), {}}, {hex("000B0007 6162 0000000000000006"), {}}});
  EXPECT_EQ(*stop, 1);
  EXPECT_EQ(limited.ids, (Ids{5}));

  QueryCollector c;
  auto bad = feed(Registry::query_index_closure(11, 7, QueryOperator::Equal, ab, c), {{hex("000B0007 6162 000000"), {}}});
  ASSERT_FALSE(bad);
  EXPECT_EQ(event_name(bad.error()), "store.data-corruption");
  EXPECT_EQ(testing::context_keys(bad.error()), (std::vector<std::string>{"key", "causedBy"}));
  EXPECT_EQ(testing::bytes_of(bad.error(), trc::Key::Key), hex("000B0007 6162 000000"));
}

TEST(QueryClosureTest, UniqueKeys) {
  const Bytes beta = {'b', 'e', 't', 'a'};
  QueryCollector c;
  auto r = feed(Registry::query_unique_closure(11, 7, QueryOperator::GreaterEqualThan, beta, c),
                {{hex("000B0007 62657461"), hex("000B 0000000000000006")},
                 {hex("000B0007 616C706861"), hex("000B 0000000000000004")},
                 {hex("000B0007 7A"), hex("000B 0000000000000009")},
                 {hex("000B0008 7A"), hex("000B 0000000000000003")},
                 {hex("000B0007 7A7A"), hex("000B 0000000000000008")}});
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, 4);
  EXPECT_EQ(c.ids, (Ids{6, 9}));

  auto bad = feed(Registry::query_unique_closure(11, 7, QueryOperator::Equal, beta, c),
                  {{hex("000B0007 62657461"), hex("000B 00000000000000")}});
  ASSERT_FALSE(bad);
  EXPECT_EQ(event_name(bad.error()), "store.data-corruption");
  EXPECT_EQ(testing::context_keys(bad.error()), (std::vector<std::string>{"causedBy", "value"}));
}

TEST(QueryClosureTest, IdMarkerKeys) {
  // IdMarker keys FF FF 000B id of the ids 1 to 5.
  std::vector<std::pair<Bytes, Bytes>> five;
  for (int id = 1; id <= 5; ++id) five.push_back({hex("FFFF000B 000000000000000" + std::string(1, char('0' + id))), {}});
  struct Case {
    const char* name;
    std::vector<std::pair<Bytes, Bytes>> keys;
    uint64_t skip;
    std::optional<uint64_t> limit;
    int calls;
    Ids ids;
  };
  const std::vector<Case> cases = {
      {"no keys", {}, 0, std::nullopt, 0, {}},
      {"every key in order", five, 0, std::nullopt, 5, {1, 2, 3, 4, 5}},
      {"a skip of 3 leaves the last two", five, 3, std::nullopt, 5, {4, 5}},
      {"a limit of 2 stops after the second", five, 0, 2, 2, {1, 2}},
      {"skip and limit together", five, 1, 3, 4, {2, 3, 4}},
      {"skipped keys are not read", {{hex("FF"), {}}, five[4]}, 1, std::nullopt, 2, {5}},
  };
  for (const Case& c : cases) {
    uint64_t skip = c.skip;
    Ids out;
    auto r = feed(Registry::query_ids_callback(skip, c.limit, out), c.keys);
    ASSERT_TRUE(r) << c.name;
    EXPECT_EQ(*r, c.calls) << c.name;
    EXPECT_EQ(out, c.ids) << c.name;
    EXPECT_EQ(skip, c.skip > static_cast<uint64_t>(c.keys.size()) ? c.skip - c.keys.size() : 0u) << c.name;
  }

  uint64_t skip = 0;
  Ids out;
  auto bad = feed(Registry::query_ids_callback(skip, std::nullopt, out), {five[0], {hex("FFFF000B 00000000000002"), {}}});
  ASSERT_FALSE(bad);
  EXPECT_EQ(event_name(bad.error()), "store.data-corruption");
  EXPECT_EQ(testing::context_keys(bad.error()), (std::vector<std::string>{"causedBy", "value"}));
  EXPECT_EQ(testing::bytes_of(bad.error(), trc::Key::Value), hex("FFFF000B 00000000000002"));
}

TEST_F(QueryTest, WithoutFiltersOverAShortMarkerKey) {
  EXPECT_TRUE(run({K, {}, {}, {}}).empty());  // no object of the kind: no ids
  markers({1, 2});
  WriteBatch b;
  b.set(ValueClass::Any{'b', hex("FFFF000B 00000000000009")}, {});  // 11 bytes
  ASSERT_TRUE(store.commit(b));
  auto r = Registry(store).query({K, {}, {}, {}});
  ASSERT_FALSE(r);
  EXPECT_EQ(event_name(r.error()), "store.data-corruption");
  auto keys = testing::context_keys(r.error());
  ASSERT_GE(keys.size(), 3u);
  EXPECT_EQ(keys.back(), "causedBy");  // the query's own step
}

TEST_F(QueryTest, ScanFailuresCarryTheScanStep) {
  WriteBatch b;
  b.set(ValueClass::Any{'b', hex("000B0007 6162 00")}, {});
  b.set(ValueClass::Any{'g', hex("000B0008 6162")}, hex("000B"));
  ASSERT_TRUE(store.commit(b));
  // The same failures through a bare scan, without the query step.
  auto any = [](uint8_t subspace, Bytes key) { return ValueKey{0, 0, 0, ValueClass::Any{subspace, std::move(key)}}; };
  QueryCollector c;
  auto bare_index = store.iterate(IterateParams::range(any('b', hex("000B0007")), any('b', hex("000B0008"))).keys_only(),
                                  Registry::query_index_closure(K, P, QueryOperator::GreaterEqualThan, Bytes{'a'}, c));
  auto bare_unique = store.iterate(IterateParams::range(any('g', hex("000B0008")), any('g', hex("000B0009"))),
                                   Registry::query_unique_closure(K, Q, QueryOperator::Equal, Bytes{'a', 'b'}, c));
  ASSERT_FALSE(bare_index);
  ASSERT_FALSE(bare_unique);

  auto index = Registry(store).query_index(K, P, QueryOperator::GreaterEqualThan, Bytes{'a'}, c);
  ASSERT_FALSE(index);
  EXPECT_EQ(event_name(index.error()), "store.data-corruption");
  auto keys = testing::context_keys(index.error());
  auto want = testing::context_keys(bare_index.error());
  want.push_back("causedBy");
  EXPECT_EQ(keys, want);
  EXPECT_EQ((std::vector<std::string>(keys.begin(), keys.begin() + 2)), (std::vector<std::string>{"key", "causedBy"}));

  auto unique = Registry(store).query_unique(K, Q, QueryOperator::Equal, Bytes{'a', 'b'}, c);
  ASSERT_FALSE(unique);
  keys = testing::context_keys(unique.error());
  want = testing::context_keys(bare_unique.error());
  want.push_back("causedBy");
  EXPECT_EQ(keys, want);
  EXPECT_EQ((std::vector<std::string>(keys.begin(), keys.begin() + 2)), (std::vector<std::string>{"causedBy", "value"}));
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
