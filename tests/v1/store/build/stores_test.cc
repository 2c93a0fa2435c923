// The stores beside the data store, built from the store settings of an
// SQLite registry: the fallbacks of an empty registry, the refusals, and
// where each failure is recorded.
#include "v1/store/build/stores.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "v1/registry/schema/blob_store.h"
#include "v1/registry/schema/coordinator.h"
#include "v1/registry/schema/metrics_store.h"
#include "v1/registry/schema/tracing_store.h"
#include "v1/store/settings_registry.h"

namespace v1::store::build {
namespace {

namespace schema = v1::registry::schema;
using test_support::SettingsRegistry;

std::vector<std::string> issue_forms(const registry::Bootstrap& context) {
  std::vector<std::string> out;
  for (const auto& issue : context.issues()) out.push_back(registry::issue_debug_form(issue));
  return out;
}

struct StoreCase {
  const char* name;
  std::function<void(SettingsRegistry&)> setup;
  std::vector<std::string> issues;
  std::vector<std::string> warnings;
  bool in_memory, search, blob, tracing, metrics;
};

const char kObj16[] = "ObjectId { object: BlobStore, id: Id(20080258862541) }";

class StoreCases : public ::testing::TestWithParam<StoreCase> {};

TEST_P(StoreCases, Build) {
  const StoreCase& c = GetParam();
  SettingsRegistry reg;
  c.setup(reg);
  auto context = reg.bootstrap();
  StoreSet set = build_stores(context);
  EXPECT_EQ(issue_forms(context), c.issues);
  std::vector<std::string> warnings;
  for (const auto& w : context.warnings()) {
    warnings.push_back(w.message);
    EXPECT_EQ(w.id, v1::registry::ObjectType::kSingletonId);
    EXPECT_EQ(w.property.id(), registry::BootstrapWarning::kNoProperty);
  }
  EXPECT_EQ(warnings, c.warnings);
  EXPECT_EQ(set.in_memory.has_value(), c.in_memory);
  EXPECT_EQ(set.search.has_value(), c.search);
  EXPECT_EQ(set.blob.has_value(), c.blob);
  EXPECT_EQ(set.tracing.has_value(), c.tracing);
  EXPECT_EQ(set.metrics.has_value(), c.metrics);
  EXPECT_EQ(set.data.kind(), StoreKind::Sqlite);
  if (set.search) {
    EXPECT_EQ(set.search->store.kind(), StoreKind::Sqlite);
  }
  if (c.metrics) {
    EXPECT_EQ(set.metrics->kind(), StoreKind::Sqlite);
  }
}

schema::BlobStore blob_variant(uint16_t variant) {
  schema::BlobStore b;
  b.variant = variant;
  b.s3.bucket = "blobs";
  return b;
}

INSTANTIATE_TEST_SUITE_P(
    Table, StoreCases,
    ::testing::Values(
        StoreCase{"EmptyRegistry", [](SettingsRegistry&) {}, {}, {}, true, true, true, false, false},
        StoreCase{"AzureBlobStore",
                  [](SettingsRegistry& r) {
                    r.put_json_singleton(16, R"({"@type": "Azure", "storageAccount": "acct", "container": "mail",
                                                 "auth": {"@type": "ManagedIdentity"}})");
                  },
                  {std::string("Build { object_id: ") + kObj16 +
                   ", message: \"Binary was not compiled with the selected blob store backend\" }"},
                  {},
                  true, true, false, false, false},
        StoreCase{"S3BlobStoreNotYetAvailable",
                  [](SettingsRegistry& r) { r.put_singleton(blob_variant(schema::BlobStore::kS3)); },
                  {std::string("Build { object_id: ") + kObj16 + ", message: \"the S3 blob store is not yet available\" }"},
                  {},
                  true, true, false, false, false},
        StoreCase{"InvalidBlobStoreFallsBackToTheDataStore",
                  [](SettingsRegistry& r) { r.put_singleton(blob_variant(schema::BlobStore::kFileSystem)); },
                  {std::string("Validation { object_id: ") + kObj16 + ", errors: [Required { property: Path }] }"},
                  {},
                  true, true, true, false, false},
        StoreCase{"CoordinatorRefusesTheLocalInMemoryStore",
                  [](SettingsRegistry& r) {
                    schema::Coordinator c;
                    c.variant = schema::Coordinator::kNats;
                    r.put_singleton(c);
                  },
                  {"Build { object_id: ObjectId { object: InMemoryStore, id: Id(20080258862541) }, message: \"The local "
                   "in-memory store cannot be used when a cluster coordinator is configured, use a Redis in-memory "
                   "store or disable the coordinator\" }",
                   "Build { object_id: ObjectId { object: Coordinator, id: Id(20080258862541) }, message: \"Binary "
                   "was not compiled with the selected coordinator backend\" }"},
                  {},
                  false, true, true, false, false},
        StoreCase{"TelemetryStores",
                  [](SettingsRegistry& r) {
                    schema::TracingStore t;
                    t.variant = schema::TracingStore::kFoundationDb;
                    r.put_singleton(t);
                    schema::MetricsStore m;
                    m.variant = schema::MetricsStore::kDefault;
                    r.put_singleton(m);
                  },
                  {},
                  {"Binary was not compiled with the selected tracing store backend"},
                  true, true, true, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FileSystemBlobStore, OpensBelowItsRoot) {
  SettingsRegistry reg;
  schema::BlobStore b = blob_variant(schema::BlobStore::kFileSystem);
  b.fileSystem.path = (reg.dir / "blobs").string();
  reg.put_singleton(b);
  auto context = reg.bootstrap();
  auto blob = build_blob_store(context);
  ASSERT_TRUE(blob);
  EXPECT_EQ(blob->kind(), BlobStore::Kind::FileSystem);
  EXPECT_TRUE(context.issues().empty());
}

}  // namespace
}  // namespace v1::store::build
