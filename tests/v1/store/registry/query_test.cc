// Registry queries over index keys: listing with paging, property and
// unique-value filters, text matching and the AND of filters, on the
// in-memory back end and on SQLite files.
#include "v1/store/registry/query.h"

#include <gtest/gtest.h>

#include "v1/store/error_helpers.h"
#include "v1/store/sqlite/sqlite_store.h"
#include "v1/store/store.h"
#include "support/sqlite_store.h"
#include "support/temp_dir.h"
#include "v1/store/ephemeral_store.h"
#include "v1/store/registry/keys.h"

namespace v1::store::registry {
namespace {

using v1::registry::ObjectType;
using v1::registry::Property;
using namespace v1::store::testing;

constexpr uint16_t kKind = 11;
const Property kName(36), kText(3), kPort(100);

struct MemoryFactory {
  Store make() { return Store(EphemeralStore::create()); }
};
struct SqliteFactory {
  tw::testing::TempDir dir;
  Store make() { return Store(tw::testing::open_sqlite_with_tables<sqlite::SqliteStore>(dir / "store.sqlite")); }
};

template <class Factory>
class QueryTest : public ::testing::Test {
 protected:
  QueryTest() : store_(factory_.make()), registry_(store_, {}) {
    WriteBatch b;
    for (uint64_t id : {10, 20, 30, 40, 50}) b.set(presence_class(kKind, id), {});
    // Names: property index with Text values (closing 0x00) and unique index.
    const std::pair<uint64_t, std::string> names[] = {{10, "delta"}, {20, "alpha"}, {30, "charlie"},
                                                      {40, "bravo"}, {50, "echo"}};
    for (const auto& [id, name] : names) {
      Bytes v(name.begin(), name.end());
      b.set(RegistryClass{RegistryUnique{kKind, kName.id(), v}}, object_reference(kKind, id));
      v.push_back(0);
      b.set(RegistryClass{RegistryIndex{kKind, kName.id(), v, id}}, {});
    }
    // Ports as U16 values; words of a description.
    const std::pair<uint64_t, uint16_t> ports[] = {{10, 25}, {20, 587}, {30, 25}, {40, 465}, {50, 25}};
    for (const auto& [id, port] : ports) {
      b.set(RegistryClass{RegistryIndex{kKind, kPort.id(), {uint8_t(port >> 8), uint8_t(port)}, id}}, {});
    }
    const Bytes mail{'m', 'a', 'i', 'l', 0}, relay{'r', 'e', 'l', 'a', 'y', 0};
    for (uint64_t id : {20, 30, 50}) b.set(RegistryClass{RegistryIndex{kKind, kText.id(), mail, id}}, {});
    for (uint64_t id : {30, 50}) b.set(RegistryClass{RegistryIndex{kKind, kText.id(), relay, id}}, {});
    // Another kind and the next property must never leak in.
    b.set(presence_class(kKind + 1, 15), {});
    b.set(RegistryClass{RegistryIndex{kKind, static_cast<uint16_t>(kPort.id() + 1), {0xFF, 0xFF}, 99}}, {});
    EXPECT_TRUE(store_.commit(b));
  }

  template <class Set = IdList>
  QueryResult<Set> run(RegistryQuery q) {
    q.kind = ObjectType(kKind);
    auto r = registry_.query<Set>(std::move(q));
    EXPECT_TRUE(r) << r.error().to_string();
    return r ? std::move(*r) : QueryResult<Set>{};
  }

  Factory factory_;
  Store store_;
  Registry registry_;
};

using Factories = ::testing::Types<MemoryFactory, SqliteFactory>;
TYPED_TEST_SUITE(QueryTest, Factories);

using Ids = std::vector<uint64_t>;

TYPED_TEST(QueryTest, ListingPagesByOffsetAnchorAndLimit) {
  struct Case {
    std::optional<uint64_t> limit;
    QueryPaging paging;
    QuerySort sort;
    Ids ids;
    std::optional<uint64_t> position;
  };
  const Case cases[] = {
      {2, QueryPaging::offset(2), QuerySort::None, {30, 40}, 2},
      {2, QueryPaging::anchor(30), QuerySort::None, {30, 40}, 2},
      {2, QueryPaging::anchor(99), QuerySort::None, {}, std::nullopt},
      {2, QueryPaging::offset(7), QuerySort::None, {}, 0},
      {2, {}, QuerySort::Descending, {50, 40}, 0},
      {0, {}, QuerySort::None, {}, 0},
      {std::nullopt, {}, QuerySort::None, {10, 20, 30, 40, 50}, 0},
  };
  for (const Case& c : cases) {
    RegistryQuery q;
    q.limit = c.limit;
    q.paging = c.paging;
    q.sort = c.sort;
    auto r = this->run(q);
    EXPECT_EQ(r.ids.ids, c.ids);
    EXPECT_EQ(r.position, c.position);
  }
  RegistryQuery q;
  q.limit = 2;
  q.sort = QuerySort::Descending;
  auto bitmap = this->template run<IdBitmap>(q);
  EXPECT_EQ(bitmap.ids.ids, (std::set<uint32_t>{40, 50}));
}

TYPED_TEST(QueryTest, PropertyFilters) {
  struct Case {
    RegistryFilter filter;
    QuerySort sort;
    std::optional<uint64_t> limit;
    Ids ids;
  };
  const Case cases[] = {
      {{FilterValue::u16(25), kPort, false, FilterOp::Equal}, QuerySort::None, {}, {10, 30, 50}},
      {{FilterValue::u16(25), kPort, false, FilterOp::GreaterThan}, QuerySort::None, {}, {20, 40}},
      {{FilterValue::u16(465), kPort, false, FilterOp::GreaterEqual}, QuerySort::None, {}, {20, 40}},
      {{FilterValue::u16(465), kPort, false, FilterOp::LessThan}, QuerySort::None, {}, {10, 30, 50}},
      {{FilterValue::u16(465), kPort, false, FilterOp::LessEqual}, QuerySort::None, {}, {10, 30, 40, 50}},
      // Value order (465 then 587) takes 40 and 20, returned ascending.
      {{FilterValue::u16(25), kPort, false, FilterOp::GreaterThan}, QuerySort::None, 1, {40}},
      {{FilterValue::u16(24), kPort, false, FilterOp::GreaterThan}, QuerySort::Ascending, 2, {10, 20}},
      {{FilterValue::text("charlie"), kName, false, FilterOp::Equal}, QuerySort::None, {}, {30}},
      {{FilterValue::text("charlie"), kName, true, FilterOp::Equal}, QuerySort::None, {}, {30}},
      {{FilterValue::text("bravo"), kName, true, FilterOp::GreaterThan}, QuerySort::None, {}, {10, 30, 50}},
      {{FilterValue::text("mail relay"), kText, false, FilterOp::TextMatch}, QuerySort::None, {}, {30, 50}},
      {{FilterValue::text("MAIL"), kText, false, FilterOp::TextMatch}, QuerySort::None, {}, {20, 30, 50}},
      {{FilterValue::text("a"), kText, false, FilterOp::TextMatch}, QuerySort::None, {}, {}},
  };
  for (const Case& c : cases) {
    RegistryQuery q;
    q.filters = {c.filter};
    q.sort = c.sort;
    q.limit = c.limit;
    EXPECT_EQ(this->run(q).ids.ids, c.ids) << c.filter.value.bytes << " op " << int(c.filter.op);
  }
}

TYPED_TEST(QueryTest, FiltersCombineByAndAndMergeUniqueRanges) {
  RegistryQuery q;
  // alpha < name <= delta (merged into one range) and port 25.
  q.filters = {{FilterValue::text("alpha"), kName, true, FilterOp::GreaterThan},
               {FilterValue::u16(25), kPort, false, FilterOp::Equal},
               {FilterValue::text("delta"), kName, true, FilterOp::LessEqual}};
  EXPECT_EQ(this->run(q).ids.ids, (Ids{10, 30}));
  auto bitmap = this->template run<IdBitmap>(q);
  EXPECT_EQ(bitmap.ids.ids, (std::set<uint32_t>{10, 30}));
  // Offset 1, limit 2, descending over an AND.
  RegistryQuery paged;
  paged.filters = {{FilterValue::u16(25), kPort, false, FilterOp::Equal},
                   {FilterValue::text("mail"), kText, false, FilterOp::TextMatch}};
  paged.paging = QueryPaging::offset(1);
  paged.limit = 2;
  paged.sort = QuerySort::Descending;
  auto r = this->run(paged);
  EXPECT_EQ(r.ids.ids, (Ids{30}));
  EXPECT_EQ(r.position, 1u);
}

TYPED_TEST(QueryTest, TextMatchNeedsText) {
  RegistryQuery q;
  q.kind = ObjectType(kKind);
  q.filters = {{FilterValue::u64(1), kText, false, FilterOp::TextMatch}};
  auto r = this->registry_.template query<IdList>(q);
  ASSERT_FALSE(r);
  EXPECT_EQ(event_name(r.error()), "registry.not-supported");
  EXPECT_EQ(text_of(r.error(), trc::Key::Details), "TextMatch operator only supports string values");
}

TEST(QueryCollectorTest, ABitmapCountsAnIdOnce) {
  RegistryQuery q;
  q.limit = 3;
  QueryCollector<IdBitmap> c(q);
  EXPECT_TRUE(c.accept(1));
  EXPECT_TRUE(c.accept(1));
  EXPECT_TRUE(c.accept(2));
  EXPECT_FALSE(c.accept(3));
  EXPECT_EQ(c.ids().count(), 3u);
  RegistryQuery offset;
  offset.limit = 2;
  offset.paging = QueryPaging::offset(2);
  EXPECT_EQ(QueryCollector<IdList>(offset).row_limit(false), 4u);
  EXPECT_EQ(QueryCollector<IdList>(offset).row_limit(true), std::nullopt);
}

}  // namespace
}  // namespace v1::store::registry
