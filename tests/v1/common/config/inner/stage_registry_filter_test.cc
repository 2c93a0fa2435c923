// The stage's object filter: which kinds it hides, which it resets, how it
// rewrites blob stores, and that the registry reads of the settings build
// honour it.
#include "v1/common/config/inner/stage_registry_filter.h"

#include <gtest/gtest.h>

#include "v1/registry/object.h"
#include "v1/registry/schema/blob_store.h"
#include "v1/registry/schema/coordinator.h"
#include "v1/registry/schema/domain.h"
#include "v1/registry/schema/embedded_store.h"
#include "v1/registry/schema/in_memory_store.h"
#include "v1/registry/schema/metrics_store.h"
#include "v1/registry/schema/search_store.h"
#include "v1/registry/schema/sql_store.h"
#include "v1/registry/schema/tracing_store.h"
#include "v1/store/settings_registry.h"

namespace v1::common::config::inner {
namespace {

namespace schema = v1::registry::schema;
using v1::registry::Object;
using v1::registry::ObjectType;

std::string mapped_for_stage(std::string_view path) { return "/mapped" + std::string(path); }

template <class T>
Object stage_object_of_variant(uint16_t variant) {
  T record{};
  record.variant = variant;
  return Object::from(std::move(record));
}

TEST(StageRegistryFilter, HidesLookupsAndDirectories) {
  const auto filter = stage_registry_filter(std::nullopt);
  for (const uint16_t kind : {29, 45, 107}) {
    auto object = Object::make(ObjectType(kind));
    ASSERT_TRUE(object) << kind;
    EXPECT_TRUE(filter(*object, 0)) << kind;
  }
}

TEST(StageRegistryFilter, ResetsServicesToTheirBareVariant) {
  struct Case {
    Object read;
    Object expected;
  };
  const std::vector<Case> cases = {
      {stage_object_of_variant<schema::InMemoryStore>(schema::InMemoryStore::kRedis),
       stage_object_of_variant<schema::InMemoryStore>(schema::InMemoryStore::kDefault)},
      {stage_object_of_variant<schema::Coordinator>(schema::Coordinator::kKafka),
       stage_object_of_variant<schema::Coordinator>(schema::Coordinator::kDisabled)},
      {stage_object_of_variant<schema::SearchStore>(schema::SearchStore::kElasticSearch),
       stage_object_of_variant<schema::SearchStore>(schema::SearchStore::kDefault)},
      {stage_object_of_variant<schema::MetricsStore>(schema::MetricsStore::kDefault),
       stage_object_of_variant<schema::MetricsStore>(schema::MetricsStore::kDisabled)},
      {stage_object_of_variant<schema::TracingStore>(schema::TracingStore::kDefault),
       stage_object_of_variant<schema::TracingStore>(schema::TracingStore::kDisabled)},
  };
  const auto filter = stage_registry_filter(v1::store::Registry::PathMap(mapped_for_stage));
  for (auto c : cases) {
    const auto kind = c.read.object_type().id();
    EXPECT_FALSE(filter(c.read, 0)) << kind;
    EXPECT_TRUE(c.read == c.expected) << kind << ": " << c.read.serialize().dump();
  }
}

TEST(StageRegistryFilter, MapsBlobStorePathsOnlyWithAPathMap) {
  schema::BlobStore fs{};
  fs.variant = schema::BlobStore::kFileSystem;
  fs.fileSystem.path = "/var/lib/blobs";
  fs.fileSystem.depth = 3;

  auto unmapped = Object::from(fs);
  EXPECT_FALSE(stage_registry_filter(std::nullopt)(unmapped, 0));
  EXPECT_EQ(unmapped.get<schema::BlobStore>()->fileSystem.path, "/var/lib/blobs");

  auto mapped = Object::from(fs);
  EXPECT_FALSE(stage_registry_filter(v1::store::Registry::PathMap(mapped_for_stage))(mapped, 0));
  schema::BlobStore expected = fs;
  expected.fileSystem.path = "/mapped/var/lib/blobs";
  EXPECT_EQ(*mapped.get<schema::BlobStore>(), expected);
}

TEST(StageRegistryFilter, ShardedStoreLosesReadReplicasAndMapsItsLocalMembers) {
  schema::BlobStoreBase pg{};
  pg.variant = schema::BlobStoreBase::kPostgreSql;
  pg.postgreSql.readReplicas.resize(2);
  pg.postgreSql.readReplicas[0].value.host = "replica-a";
  pg.postgreSql.readReplicas[1].value.host = "replica-b";
  schema::BlobStoreBase s3{};
  s3.variant = schema::BlobStoreBase::kS3;
  s3.s3.bucket = "blobs";
  schema::BlobStoreBase fdb{};
  fdb.variant = schema::BlobStoreBase::kFoundationDb;
  fdb.foundationDb.clusterFile = "/etc/fdb.cluster";
  schema::BlobStore sharded{};
  sharded.variant = schema::BlobStore::kSharded;
  sharded.sharded.stores = {{0, pg}, {1, s3}, {2, fdb}};

  auto object = Object::from(sharded);
  EXPECT_FALSE(stage_registry_filter(v1::store::Registry::PathMap(mapped_for_stage))(object, 0));
  const auto& stores = object.get<schema::BlobStore>()->sharded.stores;
  ASSERT_EQ(stores.size(), 3u);
  EXPECT_EQ(stores[0].value.variant, schema::BlobStoreBase::kPostgreSql);
  EXPECT_TRUE(stores[0].value.postgreSql.readReplicas.empty());
  EXPECT_EQ(stores[1].value, s3);
  EXPECT_EQ(stores[2].value.foundationDb.clusterFile, "/mapped/etc/fdb.cluster");

  schema::BlobStore single{};
  single.variant = schema::BlobStore::kMySql;
  single.mySql.readReplicas.resize(1);
  auto single_object = Object::from(single);
  EXPECT_FALSE(stage_registry_filter(std::nullopt)(single_object, 0));
  EXPECT_TRUE(single_object.get<schema::BlobStore>()->mySql.readReplicas.empty());
}

TEST(StageRegistryFilter, OtherKindsPassUnchanged) {
  schema::Domain domain{};
  domain.name = "example.org";
  auto object = Object::from(domain);
  const auto before = object;
  EXPECT_FALSE(stage_registry_filter(v1::store::Registry::PathMap(mapped_for_stage))(object, 0));
  EXPECT_TRUE(object == before);
}

// The registry reads of the settings build apply the filter: a hidden
// object reads as absent, a reset one comes back reset.
TEST(StageRegistryFilter, BootstrapReadsGoThroughTheFilter) {
  v1::store::test_support::SettingsRegistry reg(v1::store::Registry::Settings{});
  reg.put(*Object::make(ObjectType(29)), 7);
  schema::Coordinator kafka{};
  kafka.variant = schema::Coordinator::kKafka;
  reg.put_singleton(kafka);
  v1::store::registry::Bootstrap unfiltered(reg.registry);
  EXPECT_TRUE(unfiltered.get(ObjectType(29), 7));
  v1::store::registry::Bootstrap stage(reg.registry, stage_registry_filter(std::nullopt));
  EXPECT_FALSE(stage.get(ObjectType(29), 7));
  const uint64_t singleton = ObjectType::kSingletonId;
  auto reset = stage.get(ObjectType(schema::Coordinator::kKind), singleton);
  ASSERT_TRUE(reset);
  EXPECT_EQ(reset->object.get<schema::Coordinator>()->variant, schema::Coordinator::kDisabled);
  auto as_stored = unfiltered.get(ObjectType(schema::Coordinator::kKind), singleton);
  ASSERT_TRUE(as_stored);
  EXPECT_EQ(as_stored->object.get<schema::Coordinator>()->variant, schema::Coordinator::kKafka);
}

}  // namespace
}  // namespace v1::common::config::inner
