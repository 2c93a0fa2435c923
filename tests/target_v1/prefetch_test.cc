#include "target_v1/prefetch.h"

#include <gtest/gtest.h>

#include "platform/json/json.h"
#include "support/temp_dir.h"
#include "target_v1/sqlite_target.h"
#include "target_v1/target_v1.h"
#include "v1/registry/object.h"

namespace target_v1::prefetch {
namespace {

using tw::testing::TempDir;

// Stores a Tenant named `name` under `id` as the registry writes records.
void store_tenant(const v1::store::Store& store, uint64_t id, const std::string& name) {
  const auto kind = *v1::registry::ObjectType::parse("Tenant");
  auto object = v1::registry::json::deserialize_object(
      kind, platform::json::Json::parse(R"({"name": ")" + name + R"(", "createdAt": "2024-01-02T03:04:05Z"})"));
  ASSERT_TRUE(object);
  v1::store::WriteBatch batch;
  batch.set(v1::store::RegistryClass(v1::store::RegistryObject{kind.id(), id}), object->encode());
  ASSERT_TRUE(store.commit(batch));
}

TEST(Prefetch, ReadsEachKeyOnceAndKeepsWhatIsStored) {
  TempDir dir;
  const auto store = test_support::store_with_tables(dir / "target.db");
  store_tenant(store, 4, "four");
  const auto tenant = *v1::registry::ObjectType::parse("Tenant");
  const auto account = *v1::registry::ObjectType::parse("Account");
  auto records = prefetch(store, {registry_object_key(tenant, 4), registry_object_key(account, 4),
                                  registry_object_key(tenant, 4), registry_object_key(tenant, 5)});
  ASSERT_TRUE(records) << records.error().to_string();
  EXPECT_EQ(records->size(), 1u);
  auto found = get_prefetched(*records, tenant, 4);
  ASSERT_TRUE(found);
  ASSERT_TRUE(*found);
  EXPECT_EQ((*found)->object.serialize().at("name"), "four");
  auto absent = get_prefetched(*records, tenant, 5);
  ASSERT_TRUE(absent);
  EXPECT_FALSE(*absent);
}

TEST(Prefetch, UndecodableRecordIsAnAccountError) {
  TempDir dir;
  const auto store = test_support::store_with_tables(dir / "target.db");
  const auto tenant = *v1::registry::ObjectType::parse("Tenant");
  v1::store::WriteBatch batch;
  batch.set(v1::store::RegistryClass(v1::store::RegistryObject{tenant.id(), 6}), v1::store::Bytes{0x07, 0x01});
  ASSERT_TRUE(store.commit(batch));
  auto records = prefetch(store, {registry_object_key(tenant, 6)});
  ASSERT_TRUE(records);
  auto found = get_prefetched(*records, tenant, 6);
  ASSERT_FALSE(found);
  EXPECT_EQ(found.error().error_class(), model::ErrorClass::Account);
}

TEST(ReadRegistry, OneEntryPerRequestInOrder) {
  TempDir dir;
  auto target = TargetV1::open(test_support::sqlite_definition(dir / "target.db"), std::nullopt);
  ASSERT_TRUE(target) << target.error().to_string();
  store_tenant((*target)->store(), 4, "four");
  auto read = (*target)->read_registry({{"x:Tenant", 4}, {"NoSuchKind", 4}, {"Tenant", 9}, {"Tenant", 4},
                                        {"DataStore", std::nullopt}, {"x:", 4}});
  ASSERT_TRUE(read) << read.error().to_string();
  ASSERT_EQ(read->size(), 6u);
  ASSERT_TRUE((*read)[0]);
  EXPECT_EQ((*read)[0]->at("name"), "four");
  EXPECT_FALSE((*read)[1]);
  EXPECT_FALSE((*read)[2]);
  EXPECT_EQ((*read)[3], (*read)[0]);
  EXPECT_FALSE((*read)[4]);
  EXPECT_FALSE((*read)[5]);
}

}  // namespace
}  // namespace target_v1::prefetch
