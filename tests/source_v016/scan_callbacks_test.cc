#include "source_v016/scan_callbacks.h"

#include <gtest/gtest.h>

#include "v016/registry/schema.h"
#include "v016/store/change_log.h"
#include "v016/store/ephemeral_store.h"
#include "v016/store/registry/decode.h"
#include "v016/store/store.h"
#include "change_set_bytes.h"

namespace source_v016 {
namespace {

using v016::store::ChangeLogKey;
using v016::store::EphemeralStore;
using v016::store::IterateParams;
using v016::store::Store;
using v016::store::ValueClass;
using v016::store::ValueKey;
using v016::store::WriteBatch;
namespace schema = v016::registry::schema;

using test_data::change_set;

class ChangelogTest : public ::testing::Test {
 protected:
  Store store{EphemeralStore::create()};
  static constexpr uint32_t kAccount = 7;
  static constexpr uint8_t kCollection = 2;

  void put_row(uint8_t collection, uint64_t change_id, Bytes value) {
    WriteBatch b;
    b.set(ValueClass::Any{'l', ChangeLogKey::serialize(change_id, kAccount, collection)}, std::move(value));
    ASSERT_TRUE(store.commit(b));
  }
  IterateParams range(uint8_t collection, uint64_t from, uint64_t to) {
    return IterateParams::range(ValueKey{0, 0, 0, ValueClass::Any{'l', ChangeLogKey::serialize(from, kAccount, collection)}},
                                ValueKey{0, 0, 0, ValueClass::Any{'l', ChangeLogKey::serialize(to, kAccount, collection)}});
  }
  ChangelogScan accumulate(uint64_t checkpoint, uint8_t selector) {
    ChangelogScan scan{checkpoint, selector, {}, false, std::nullopt};
    EXPECT_TRUE(store.iterate(range(kCollection, checkpoint, ~uint64_t{0}), changelog_closure(scan)));
    return scan;
  }
};

TEST_F(ChangelogTest, AccumulatesRowsAfterTheCheckpoint) {
  put_row(kCollection, 9, change_set({1}, {}, {}));
  put_row(kCollection, 10, change_set({2}, {}, {}));
  put_row(kCollection, 11, change_set({}, {4}, {3, 5, (uint64_t{1} << 32) | 6}));
  put_row(kCollection, 12, change_set({3, 6}, {4}, {4}));
  put_row(kCollection + 1, 13, change_set({99}, {}, {}));
  const ChangelogScan scan = accumulate(10, 0);
  EXPECT_FALSE(scan.empty_row_seen);
  EXPECT_FALSE(scan.failed_change_id);
  using K = ChangeKind;
  const std::unordered_map<uint32_t, ChangeKinds> expected = {
      {3, {K::Deleted, K::Inserted}},   // deleted in 11, inserted again in 12
      {4, {K::Updated, K::Updated}},    // row 12 lists it deleted and updated: updated last
      {5, {K::Deleted, K::Deleted}},
      {6, {K::Deleted, K::Inserted}},   // the high 32 bits are not the document's
  };
  EXPECT_EQ(scan.changes.entries(), expected);
}

TEST_F(ChangelogTest, SelectorChoosesTheLists) {
  put_row(kCollection, 1, change_set({10}, {11}, {12}, {20}, {21}, {22}, {23}));
  auto kinds = [](const ChangelogScan& s) {
    std::map<uint32_t, ChangeKind> out;
    for (const auto& [id, k] : s.changes.entries()) out[id] = k.last;
    return out;
  };
  using K = ChangeKind;
  const std::map<uint32_t, K> items = {{10, K::Inserted}, {11, K::Updated}, {12, K::Deleted}};
  const std::map<uint32_t, K> containers = {{20, K::Inserted}, {21, K::Updated}, {22, K::Updated}, {23, K::Deleted}};
  std::map<uint32_t, K> both = items;
  both.insert(containers.begin(), containers.end());
  EXPECT_EQ(kinds(accumulate(0, 0)), items);
  EXPECT_EQ(kinds(accumulate(0, 1)), containers);
  EXPECT_EQ(kinds(accumulate(0, 2)), both);
}

TEST_F(ChangelogTest, EmptyAndBadRowsStopTheAccumulation) {
  put_row(kCollection, 10, change_set({1}, {}, {}));
  put_row(kCollection, 11, {});
  put_row(kCollection, 12, change_set({2}, {}, {}));
  const ChangelogScan truncated = accumulate(10, 0);
  EXPECT_TRUE(truncated.empty_row_seen);
  EXPECT_TRUE(truncated.changes.entries().empty());

  put_row(kCollection, 11, Bytes{3, 0, 0, 0, 0, 0, 0, 1});
  const ChangelogScan bad = accumulate(10, 0);
  EXPECT_FALSE(bad.empty_row_seen);
  EXPECT_EQ(bad.failed_change_id, 11u);
  EXPECT_TRUE(bad.changes.entries().empty());

  // A key too short for a change id ends the scan with the reader's error.
  ChangelogScan scan{0, 0, {}, false, std::nullopt};
  auto r = changelog_closure(scan)(Bytes{1, 2, 3}, Bytes{0, 0, 0, 0, 0, 0, 0});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().event_type().name(), "store.data-corruption");
}

TEST_F(ChangelogTest, PagesDecodeEachRowForm) {
  put_row(kCollection, 1, change_set({5}, {}, {}));
  put_row(kCollection, 2, {});
  put_row(251, 3, Bytes{0, 0, 0, 0, 0, 0, 0, 9});
  put_row(252, 4, Bytes{'a', 0, 0});

  ChangelogPage page(kCollection, 10);
  ASSERT_TRUE(store.iterate(range(kCollection, 1, 100), changelog_page_closure(page)));
  ASSERT_EQ(page.rows.size(), 2u);
  DecodedChangeSet five;
  five.inserted = {5};
  EXPECT_EQ(page.rows[0], (ChangeLogRow{five, 1, kCollection}));
  EXPECT_EQ(page.rows[1], (ChangeLogRow{std::monostate{}, 2, kCollection}));

  ChangelogPage ids(251, 10);
  ASSERT_TRUE(store.iterate(range(251, 1, 100), changelog_page_closure(ids)));
  ASSERT_EQ(ids.rows.size(), 1u);
  EXPECT_EQ(ids.rows[0].content, ChangeLogRow::Content(VanishedItems(std::vector<uint64_t>{9})));

  ChangelogPage names(252, 10);
  ASSERT_TRUE(store.iterate(range(252, 1, 100), changelog_page_closure(names)));
  ASSERT_EQ(names.rows.size(), 1u);
  EXPECT_EQ(names.rows[0].content, ChangeLogRow::Content(VanishedItems(std::vector<std::string>{"a", ""})));

  put_row(252, 5, Bytes{'b'});
  put_row(252, 6, Bytes{'c', 0});
  ChangelogPage bad(252, 10);
  ASSERT_TRUE(store.iterate(range(252, 1, 100), changelog_page_closure(bad)));
  EXPECT_EQ(bad.rows.size(), 1u);
  EXPECT_EQ(bad.failed_change_id, 5u);
}

TEST_F(ChangelogTest, PageLimits) {
  for (uint64_t id = 1; id <= 3; ++id) put_row(kCollection, id, change_set({id}, {}, {}));
  ChangelogPage one(kCollection, 0);
  EXPECT_EQ(one.limit, 1u);
  ASSERT_TRUE(store.iterate(range(kCollection, 1, 100), changelog_page_closure(one)));
  ASSERT_EQ(one.rows.size(), 1u);
  EXPECT_EQ(one.rows[0].change_id, 1u);

  ChangelogPage big(kCollection, 5000);
  EXPECT_EQ(big.rows.capacity(), 1024u);
  ChangelogPage small(kCollection, 2);
  EXPECT_EQ(small.rows.capacity(), 2u);
  ASSERT_TRUE(store.iterate(range(kCollection, 1, 100), changelog_page_closure(small)));
  EXPECT_EQ(small.rows.size(), 2u);
}

TEST(ChangelogPageTest, FullPageOfManyRows) {
  ChangelogPage page(0, 5000);
  auto callback = changelog_page_closure(page);
  const Bytes value(7, 0);
  std::size_t calls = 0;
  for (uint64_t id = 1; id <= 6000; ++id) {
    Bytes key = ChangeLogKey::serialize(id, 1, 0);
    ++calls;
    auto more = callback(key, value);
    ASSERT_TRUE(more);
    if (!*more) break;
  }
  EXPECT_EQ(calls, 5000u);
  EXPECT_EQ(page.rows.size(), 5000u);
}

Bytes application(std::string description) {
  schema::Application a;
  a.description = std::move(description);
  a.resourceUrl = "https://example.org/app.zip";
  return v016::registry::Object::from(std::move(a)).encode();
}

Bytes registry_key(uint16_t kind, uint64_t id) {
  Bytes key = {static_cast<uint8_t>(kind >> 8), static_cast<uint8_t>(kind)};
  for (int i = 7; i >= 0; --i) key.push_back(static_cast<uint8_t>(id >> (8 * i)));
  return key;
}

TEST(RegistryPageTest, DecodedObjectsAndFailures) {
  RegistryPage page("Application", 10);
  auto callback = registry_object_closure(page);
  EXPECT_EQ(callback(registry_key(11, 1), application("one")), true);
  EXPECT_EQ(callback(registry_key(11, 2), Bytes{0x81, 5}), true);
  EXPECT_EQ(callback(registry_key(11, 3), application("three")), true);
  EXPECT_EQ(page.key_count, 3u);
  EXPECT_EQ(page.last_id, 3u);
  ASSERT_EQ(page.objects.size(), 2u);
  EXPECT_EQ(page.objects[0].first, 1u);
  EXPECT_EQ(page.objects[0].second.get<schema::Application>()->description, "one");
  EXPECT_EQ(page.objects[1].first, 3u);
  EXPECT_EQ(page.failures, (std::vector<RegistryReadFailure>{{"Application", 2}}));

  // A singleton that does not decode has no id; keys of another length
  // are counted and skipped.
  EXPECT_EQ(callback(registry_key(11, v016::store::registry::SINGLETON_ID), Bytes{}), true);
  EXPECT_EQ(page.failures.back(), (RegistryReadFailure{"Application", std::nullopt}));
  Bytes long_key = registry_key(11, 4);
  long_key.push_back(0);
  EXPECT_EQ(callback(long_key, application("four")), true);
  EXPECT_EQ(page.key_count, 5u);
  EXPECT_EQ(page.objects.size(), 2u);
}

TEST(RegistryPageTest, LimitCountsObjectsOnly) {
  RegistryPage page("Application", 1);
  auto callback = registry_object_closure(page);
  EXPECT_EQ(callback(registry_key(11, 1), Bytes{}), true);  // a failure does not fill the page
  EXPECT_EQ(callback(registry_key(11, 2), application("two")), false);
  EXPECT_EQ(page.key_count, 2u);

  RegistryPage zero("Application", 0);
  EXPECT_EQ(zero.limit, 1u);
  RegistryPage big("Application", 5000);
  EXPECT_EQ(big.objects.capacity(), 1024u);
}

TEST(GlobalPageTest, KeysOfTheExpectedLength) {
  GlobalPage page(2);
  auto callback = global_page_closure(page);
  EXPECT_EQ(callback(Bytes{0, 0, 0, 0, 0, 0, 0, 1}, Bytes{'a'}), true);
  EXPECT_EQ(callback(Bytes{0, 0, 0, 0, 0, 0, 2}, Bytes{'b'}), true);
  EXPECT_EQ(callback(Bytes{0, 0, 0, 0, 0, 0, 0, 3}, Bytes{'c'}), false);
  EXPECT_EQ(page.pairs, (std::vector<std::pair<uint64_t, Bytes>>{{1, {'a'}}, {3, {'c'}}}));

  GlobalPage suffix(5);
  auto by_suffix = global_page_suffix_closure(suffix);
  const Bytes key16 = {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0, 0, 0, 0, 0, 0, 0x01, 0x02};
  EXPECT_EQ(by_suffix(key16, Bytes{}), true);
  EXPECT_EQ(by_suffix(Bytes{0, 0, 0, 0, 0, 0, 0, 3}, Bytes{'x'}), true);
  EXPECT_EQ(suffix.pairs, (std::vector<std::pair<uint64_t, Bytes>>{{0x0102, {}}}));

  GlobalPage zero(0);
  EXPECT_EQ(zero.limit, 1u);
  EXPECT_EQ(GlobalPage(5000).pairs.capacity(), 1024u);
  EXPECT_EQ(GlobalPage(5000).limit, 5000u);
  auto first_only = global_page_closure(zero);
  EXPECT_EQ(first_only(Bytes{1}, Bytes{}), true);
  EXPECT_EQ(first_only(Bytes{0, 0, 0, 0, 0, 0, 0, 4}, Bytes{}), false);
}

}  // namespace
}  // namespace source_v016
