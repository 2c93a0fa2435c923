// The listing of every registry object over in-memory and SQLite stores:
// the kind probe and the pages of each kind found.
#include <gtest/gtest.h>

#include "source_v016/source_v016.h"
#include "support/hex.h"
#include "support/temp_dir.h"
#include "v016/registry/schema.h"
#include "v016/store/ephemeral_store.h"
#include "v016/store/registry/registry.h"
#include "v016/store/sqlite/sqlite_store.h"
#include "v016/store/store.h"
#include "support/sqlite_store.h"

namespace source_v016 {
namespace {

namespace schema = v016::registry::schema;
using v016::store::EphemeralStore;
using v016::store::RegistryClass;
using v016::store::Store;
using v016::store::ValueClass;
using v016::store::WriteBatch;

constexpr uint16_t kApplication = 11;
constexpr uint16_t kAccountSettings = 2;

class RegistryListingTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    if (std::string(GetParam()) == "sqlite") {
      store = Store(tw::testing::open_sqlite_with_tables<v016::store::sqlite::SqliteStore>(dir / "data.db"));
    } else {
      store = Store(EphemeralStore::create());
    }
  }
  void put(ValueClass cls, Bytes value) {
    WriteBatch b;
    b.set(std::move(cls), std::move(value));
    auto r = store.commit(b);
    ASSERT_TRUE(r) << r.error().to_string();
  }
  void put_application(uint64_t id, bool decodable = true) {
    schema::Application app;
    app.description = "app " + std::to_string(id);
    put(RegistryClass::Object{kApplication, id},
        decodable ? v016::registry::Object::from(app).encode() : support::hex("7F"));
  }
  // Keys of 11 bytes that sort between the kind's id 0 and id 1.
  void put_malformed(std::size_t count) {
    for (std::size_t k = 0; k < count; ++k) {
      Bytes key{0, kApplication, 0, 0, 0, 0, 0, 0, 0, 0, static_cast<uint8_t>(k)};
      put(ValueClass::Any{'s', std::move(key)}, Bytes{1});
    }
  }
  std::vector<std::pair<std::string, std::optional<uint64_t>>> listed(uint64_t page_size) {
    std::vector<std::pair<std::string, std::optional<uint64_t>>> out;
    auto listing = list_every_registry_object(store, page_size);
    EXPECT_TRUE(listing) << listing.error().to_string();
    if (listing) {
      for (const auto& [ref, json] : listing->objects) out.emplace_back(ref.kind, ref.id);
    }
    return out;
  }

  tw::testing::TempDir dir;
  Store store;
};

INSTANTIATE_TEST_SUITE_P(Stores, RegistryListingTest, ::testing::Values("memory", "sqlite"));

TEST_P(RegistryListingTest, EveryKindFoundIsListedInPagesWithItsUndecodableObjectsOnce) {
  for (uint64_t id : {1, 2, 3, 4, 5}) put_application(id, id != 2 && id != 5);
  put(RegistryClass::Object{kAccountSettings, v016::store::registry::SINGLETON_ID},
      v016::registry::Object::from(schema::AccountSettings{}).encode());
  const std::vector<std::pair<std::string, std::optional<uint64_t>>> want = {
      {"AccountSettings", std::nullopt}, {"Application", 1}, {"Application", 3}, {"Application", 4}};
  for (uint64_t page_size : {0, 1, 2, 100}) {
    EXPECT_EQ(listed(page_size), want) << "page size " << page_size;
    auto listing = list_every_registry_object(store, page_size);
    ASSERT_TRUE(listing);
    EXPECT_EQ(listing->undecodable, (std::vector<model::RegistryRef>{{"Application", 2}, {"Application", 5}}));
  }
  SourceV016::Parts parts;
  parts.data = store;
  parts.blobs = v016::store::blob::BlobStore::over(store);
  auto objects = SourceV016(std::move(parts)).registry_objects(2);
  ASSERT_TRUE(objects);
  ASSERT_EQ(objects->size(), 4u);
  EXPECT_EQ((*objects)[3].body["description"], "app 4");
}

TEST_P(RegistryListingTest, MalformedKeysDoNotHideAKind) {
  struct Case {
    std::size_t malformed;
    bool record;
  } cases[] = {{0, false}, {3, false}, {64, false}, {70, false}, {64, true}, {130, true}};
  int n = 0;
  for (const auto& c : cases) {
    // A fresh store per case.
    store = std::string(GetParam()) == "sqlite"
                ? Store(tw::testing::open_sqlite_with_tables<v016::store::sqlite::SqliteStore>(dir / ("probe" + std::to_string(++n) + ".db")))
                : Store(EphemeralStore::create());
    put_malformed(c.malformed);
    if (c.record) put_application(9);
    auto found = probe_registry_kind(store, kApplication);
    ASSERT_TRUE(found) << found.error().to_string();
    EXPECT_EQ(*found, c.record) << c.malformed << " malformed rows";
    if (c.record) {
      EXPECT_EQ(listed(1), (std::vector<std::pair<std::string, std::optional<uint64_t>>>{{"Application", 9}}));
    }
  }
}

TEST_P(RegistryListingTest, TheSourceListsKindsPagesAndIdCounters) {
  constexpr uint16_t kDomain = 37;  // its ids come from a counter
  for (uint64_t id : {1, 2, 3, 4}) put_application(id, id != 2);
  {
    WriteBatch b;
    b.add_and_get_counter(RegistryClass::IdCounter{kDomain}, 41);
    b.add_and_get_counter(RegistryClass::IdCounter{kApplication}, 7);  // a kind without counter ids
    ASSERT_TRUE(store.commit(b));
  }
  SourceV016::Parts parts;
  parts.data = store;
  parts.blobs = v016::store::blob::BlobStore::over(store);
  SourceV016 source(std::move(parts));
  auto kinds = source.registry_kinds();
  ASSERT_TRUE(kinds) << kinds.error().to_string();
  EXPECT_EQ(*kinds, (std::vector<std::string>{"Application"}));
  auto page = source.registry_page("Application", 1, 2);
  ASSERT_TRUE(page) << page.error().to_string();
  ASSERT_EQ(page->objects.size(), 2u);
  EXPECT_EQ(page->objects[0].id, 3u);
  EXPECT_EQ(page->unreadable, (std::vector<model::RegistryRef>{{"Application", 2}}));
  auto counters = source.registry_id_counters();
  ASSERT_TRUE(counters) << counters.error().to_string();
  EXPECT_EQ(*counters, (std::vector<model::RegistryCounter>{{"Domain", 41}}));
}

}  // namespace
}  // namespace source_v016
