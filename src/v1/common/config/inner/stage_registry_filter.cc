#include "v1/common/config/inner/stage_registry_filter.h"

#include <memory>
#include <string>
#include <utility>

#include "v1/registry/object.h"
#include "v1/registry/schema/blob_store.h"
#include "v1/registry/schema/coordinator.h"
#include "v1/registry/schema/embedded_store.h"
#include "v1/registry/schema/in_memory_store.h"
#include "v1/registry/schema/metrics_store.h"
#include "v1/registry/schema/search_store.h"
#include "v1/registry/schema/sql_store.h"
#include "v1/registry/schema/tracing_store.h"

namespace v1::common::config::inner {
namespace {

namespace schema = v1::registry::schema;
using PathMap = v1::store::Registry::PathMap;

constexpr uint16_t kDirectoryKind = 29;
constexpr uint16_t kHttpLookupKind = 45;
constexpr uint16_t kStoreLookupKind = 107;

// Replaces the object of kind T by the bare `variant`.
template <class T>
void reset_stage_object(v1::registry::Object& object, uint16_t variant) {
  T* record = object.get<T>();
  if (record == nullptr) return;
  *record = T{};
  record->variant = variant;
}

void map_stage_path(std::string& path, const PathMap& map) { path = map(path); }

void map_stage_cluster_file(std::optional<std::string>& cluster_file, const PathMap& map) {
  if (cluster_file) *cluster_file = map(*cluster_file);
}

void map_blob_store_paths(schema::BlobStore& store, const PathMap& map) {
  switch (store.variant) {
    case schema::BlobStore::kFileSystem: map_stage_path(store.fileSystem.path, map); break;
    case schema::BlobStore::kFoundationDb: map_stage_cluster_file(store.foundationDb.clusterFile, map); break;
    case schema::BlobStore::kSharded:
      for (auto& member : store.sharded.stores) {
        if (member.value.variant == schema::BlobStoreBase::kFileSystem) {
          map_stage_path(member.value.fileSystem.path, map);
        } else if (member.value.variant == schema::BlobStoreBase::kFoundationDb) {
          map_stage_cluster_file(member.value.foundationDb.clusterFile, map);
        }
      }
      break;
    default: break;
  }
}

void drop_blob_store_replicas(schema::BlobStore& store) {
  switch (store.variant) {
    case schema::BlobStore::kPostgreSql: store.postgreSql.readReplicas.clear(); break;
    case schema::BlobStore::kMySql: store.mySql.readReplicas.clear(); break;
    case schema::BlobStore::kSharded:
      for (auto& member : store.sharded.stores) {
        if (member.value.variant == schema::BlobStoreBase::kPostgreSql) member.value.postgreSql.readReplicas.clear();
        if (member.value.variant == schema::BlobStoreBase::kMySql) member.value.mySql.readReplicas.clear();
      }
      break;
    default: break;
  }
}

bool filter_stage_object(v1::registry::Object& object, const std::optional<PathMap>& path_map) {
  switch (object.object_type().id()) {
    case kDirectoryKind:
    case kHttpLookupKind:
    case kStoreLookupKind: return true;
    case schema::InMemoryStore::kKind:
      reset_stage_object<schema::InMemoryStore>(object, schema::InMemoryStore::kDefault);
      return false;
    case schema::SearchStore::kKind:
      reset_stage_object<schema::SearchStore>(object, schema::SearchStore::kDefault);
      return false;
    case schema::Coordinator::kKind:
      reset_stage_object<schema::Coordinator>(object, schema::Coordinator::kDisabled);
      return false;
    case schema::MetricsStore::kKind:
      reset_stage_object<schema::MetricsStore>(object, schema::MetricsStore::kDisabled);
      return false;
    case schema::TracingStore::kKind:
      reset_stage_object<schema::TracingStore>(object, schema::TracingStore::kDisabled);
      return false;
    case schema::BlobStore::kKind:
      if (auto* store = object.get<schema::BlobStore>()) {
        if (path_map) map_blob_store_paths(*store, *path_map);
        drop_blob_store_replicas(*store);
      }
      return false;
    default: return false;
  }
}

}  // namespace

v1::store::registry::Bootstrap::Filter stage_registry_filter(std::optional<PathMap> path_map) {
  auto captured = std::make_shared<const std::optional<PathMap>>(std::move(path_map));
  return [captured](v1::registry::Object& object, uint64_t) { return filter_stage_object(object, *captured); };
}

}  // namespace v1::common::config::inner
