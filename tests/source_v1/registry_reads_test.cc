// The settings objects of a v1 store as the source lists them, over SQLite
// stores written through the registry: the kinds with records, pages of a
// kind, every object at once, rows that are no records, records that do not
// decode and the id counters.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "platform/json/json.h"
#include "source_v1/source_v1.h"
#include "source_v1/v1_store.h"
#include "v1/registry/object.h"
#include "v1/store/registry/registry.h"

namespace source_v1 {
namespace {

constexpr uint16_t kDomainKindNumber = 37;

using ListedKey = std::pair<std::string, std::optional<uint64_t>>;

class RegistryReadsTest : public test_support::V1Store {
 protected:
  void write_object(std::string_view kind_name, std::optional<uint64_t> id, std::string_view json) {
    const auto kind = v1::registry::ObjectType::parse(kind_name);
    ASSERT_TRUE(kind) << kind_name;
    auto parsed = platform::json::parse(json);
    ASSERT_TRUE(parsed) << json;
    auto object = v1::registry::json::deserialize_object(*kind, *parsed);
    ASSERT_TRUE(object) << object.error().text();
    const v1::store::Registry registry(store_, v1::store::Registry::Settings{});
    auto written = registry.write(v1::store::registry::InsertOp{id, &*object});
    ASSERT_TRUE(written) << written.error().to_string();
    ASSERT_TRUE(written->is_success()) << written->to_string();
  }
  void write_domain(uint64_t id) {
    write_object("Domain", id, R"({"name": "d)" + std::to_string(id) + R"(.example.org"})");
  }
  // A row in the Domain range: key (kind, id bytes..., extra bytes).
  void put_domain_row(v1::store::Bytes key, v1::store::Bytes value) {
    v1::store::WriteBatch b;
    b.set(v1::store::Raw{std::move(key), v1::store::registry_object_subspace(kDomainKindNumber)}, std::move(value));
    commit(b);
  }
  // Keys of 11 bytes that sort between Domain id 0 and id 1.
  void put_malformed_domain_rows(std::size_t count) {
    for (std::size_t k = 0; k < count; ++k) {
      put_domain_row({0, kDomainKindNumber, 0, 0, 0, 0, 0, 0, 0, 0, static_cast<uint8_t>(k)}, {0x01});
    }
  }
  // Replaces the store with a new empty one in file `name`.
  void reopen_as(const std::string& name) {
    v1::store::sqlite::SqliteSettings s;
    s.path = (dir_ / name).string();
    s.pool_workers = 2;
    auto opened = v1::store::sqlite::SqliteStore::open(s);
    ASSERT_TRUE(opened) << opened.error();
    auto tables = (*opened)->create_tables();
    ASSERT_TRUE(tables) << tables.error().to_string();
    store_ = v1::store::Store(*opened);
  }
  static std::vector<ListedKey> keys_of(const std::vector<model::RegistryObject>& objects) {
    std::vector<ListedKey> out;
    for (const auto& object : objects) out.emplace_back(object.kind, object.id);
    return out;
  }
};

TEST_F(RegistryReadsTest, AnEmptyStoreListsNothing) {
  SourceV1 source(store_);
  auto kinds = source.registry_kinds();
  ASSERT_TRUE(kinds) << kinds.error().to_string();
  EXPECT_TRUE(kinds->empty());
  auto objects = source.registry_objects(10);
  ASSERT_TRUE(objects) << objects.error().to_string();
  EXPECT_TRUE(objects->empty());
  auto counters = source.registry_id_counters();
  ASSERT_TRUE(counters) << counters.error().to_string();
  EXPECT_TRUE(counters->empty());
}

TEST_F(RegistryReadsTest, KindsPagesAndEveryObjectCarryPrefixedNames) {
  for (uint64_t id : {3, 1, 2}) write_domain(id);
  write_object("Imap", std::nullopt, R"({"minUidBatchSize": 200})");
  SourceV1 source(store_);

  auto kinds = source.registry_kinds();
  ASSERT_TRUE(kinds) << kinds.error().to_string();
  EXPECT_EQ(*kinds, (std::vector<std::string>{"x:Domain", "x:Imap"}));

  struct PageCase {
    std::string kind;
    std::optional<uint64_t> after;
    uint64_t page_size;
    std::vector<ListedKey> want;
  };
  const PageCase pages[] = {
      {"Domain", std::nullopt, 2, {{"x:Domain", 1}, {"x:Domain", 2}}},
      {"x:Domain", 2, 2, {{"x:Domain", 3}}},
      {"x:Domain", 3, 2, {}},
      {"Domain", 1, 0, {{"x:Domain", 2}}},
      {"Domain", std::numeric_limits<uint64_t>::max(), 5, {}},
      {"Imap", std::nullopt, 1, {{"x:Imap", std::nullopt}}},
  };
  for (const auto& c : pages) {
    SCOPED_TRACE(c.kind + " after " + (c.after ? std::to_string(*c.after) : "-"));
    auto page = source.registry_page(c.kind, c.after, c.page_size);
    ASSERT_TRUE(page) << page.error().to_string();
    EXPECT_EQ(keys_of(page->objects), c.want);
    EXPECT_TRUE(page->unreadable.empty());
  }
  auto first = source.registry_page("Domain", std::nullopt, 1);
  ASSERT_TRUE(first && first->objects.size() == 1);
  EXPECT_EQ(first->objects[0].body.at("name"), platform::json::Json("d1.example.org"));

  const std::vector<ListedKey> all = {{"x:Domain", 1}, {"x:Domain", 2}, {"x:Domain", 3}, {"x:Imap", std::nullopt}};
  for (uint64_t page_size : {0, 1, 3, 100}) {
    auto objects = source.registry_objects(page_size);
    ASSERT_TRUE(objects) << objects.error().to_string();
    EXPECT_EQ(keys_of(*objects), all) << "page size " << page_size;
  }

  auto unknown = source.registry_page("x:Nope", std::nullopt, 1);
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error(), model::Error::fatal("unknown v1 registry object x:Nope"));
}

TEST_F(RegistryReadsTest, RowsThatAreNoRecordsDoNotHideAKindOrEndItsPages) {
  struct Case {
    std::size_t malformed;
    bool record;
  };
  const Case cases[] = {{0, false}, {3, false}, {64, false}, {70, false}, {64, true}, {130, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.malformed) + " malformed rows");
    reopen_as("case" + std::to_string(c.malformed) + (c.record ? "r" : "") + ".sqlite");
    put_malformed_domain_rows(c.malformed);
    if (c.record) write_domain(9);
    SourceV1 source(store_);
    auto kinds = source.registry_kinds();
    ASSERT_TRUE(kinds) << kinds.error().to_string();
    EXPECT_EQ(*kinds, c.record ? std::vector<std::string>{"x:Domain"} : std::vector<std::string>{});
    auto page = source.registry_page("Domain", std::nullopt, 1);
    ASSERT_TRUE(page) << page.error().to_string();
    const std::vector<ListedKey> want = c.record ? std::vector<ListedKey>{{"x:Domain", 9}} : std::vector<ListedKey>{};
    EXPECT_EQ(keys_of(page->objects), want);
  }
}

TEST_F(RegistryReadsTest, ARecordThatDoesNotDecodeFailsThePageWithoutItsBytes) {
  write_domain(1);
  put_domain_row({0, kDomainKindNumber, 0, 0, 0, 0, 0, 0, 0, 4}, {0x7F, 0xAB, 0xCD});
  SourceV1 source(store_);
  auto first = source.registry_page("Domain", std::nullopt, 1);
  ASSERT_TRUE(first) << first.error().to_string();
  EXPECT_EQ(keys_of(first->objects), (std::vector<ListedKey>{{"x:Domain", 1}}));

  auto page = source.registry_page("Domain", 1, 10);
  ASSERT_FALSE(page);
  EXPECT_EQ(page.error().error_class(), model::ErrorClass::Account);
  EXPECT_TRUE(page.error().message().starts_with("invalid v1 data: x:Domain/4: ")) << page.error().message();
  EXPECT_EQ(page.error().message().find("7F"), std::string::npos) << page.error().message();
  EXPECT_EQ(page.error().message().find("7f"), std::string::npos) << page.error().message();
  auto objects = source.registry_objects(100);
  ASSERT_FALSE(objects);
  EXPECT_EQ(objects.error(), page.error());
}

TEST_F(RegistryReadsTest, IdCountersAboveZeroOfCounterKindsAreListed) {
  // Counter keys: 0x06 kind:u16be.
  add_counter({0x06, 0, kDomainKindNumber}, 41);
  add_counter({0x06, 0, 0}, 7);     // Account
  add_counter({0x06, 0, 11}, 9);    // Application: its ids come from no counter
  add_counter({0x06, 0, 111}, 3);   // Tenant, back to 0
  add_counter({0x06, 0, 111}, -3);
  SourceV1 source(store_);
  auto counters = source.registry_id_counters();
  ASSERT_TRUE(counters) << counters.error().to_string();
  EXPECT_EQ(*counters, (std::vector<model::RegistryCounter>{{"x:Account", 7}, {"x:Domain", 41}}));
}

}  // namespace
}  // namespace source_v1
