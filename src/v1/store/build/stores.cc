#include "v1/store/build/stores.h"

#include <string>

#include "v1/registry/object.h"
#include "v1/registry/schema/blob_store.h"
#include "v1/registry/schema/coordinator.h"
#include "v1/registry/schema/in_memory_store.h"
#include "v1/registry/schema/metrics_store.h"
#include "v1/registry/schema/search_store.h"
#include "v1/registry/schema/tracing_store.h"
#include "v1/store/blob/fs_store.h"
#include "v1/store/open/open_data_store.h"
#include "v1/store/postgres/postgres_store.h"
#include "v1/store/read_replica_store.h"

namespace v1::store::build {

namespace schema = v1::registry::schema;
using v1::registry::ObjectType;
using registry::Bootstrap;

namespace {

constexpr uint64_t kStoreSingletonId = ObjectType::kSingletonId;

void record_store_build_failure(Bootstrap& context, uint16_t kind, std::string text) {
  context.push_issue(registry::MessageIssue{kStoreSingletonId, ObjectType(kind), std::move(text)});
}

std::string not_yet_available(std::string_view what) { return std::string(what) + " is not yet available"; }

// The singleton of T's kind, its default when absent or invalid.
template <class T>
T read_store_settings(Bootstrap& context) {
  auto object = context.singleton(ObjectType(T::kKind));
  return std::move(*object.template get<T>());
}

bool coordinator_configured(Bootstrap& context) {
  return read_store_settings<schema::Coordinator>(context).variant != schema::Coordinator::kDisabled;
}

}  // namespace

std::optional<InMemoryStore> build_in_memory_store(Bootstrap& context) {
  const auto settings = read_store_settings<schema::InMemoryStore>(context);
  switch (settings.variant) {
    case schema::InMemoryStore::kDefault:
      if (coordinator_configured(context)) {
        record_store_build_failure(context, schema::InMemoryStore::kKind, kLocalInMemoryRefused);
        return std::nullopt;
      }
      return InMemoryStore{std::make_shared<LocalInMemoryStore>()};
    case schema::InMemoryStore::kSharded:
      record_store_build_failure(context, schema::InMemoryStore::kKind,
                                 not_yet_available("the sharded in-memory store"));
      return std::nullopt;
    default:
      record_store_build_failure(context, schema::InMemoryStore::kKind, not_yet_available("the Redis in-memory store"));
      return std::nullopt;
  }
}

std::optional<SearchStore> build_search_store(Bootstrap& context) {
  const auto settings = read_store_settings<schema::SearchStore>(context);
  std::string failure;
  switch (settings.variant) {
    case schema::SearchStore::kDefault: return SearchStore{context.data_store()};
    case schema::SearchStore::kElasticSearch: failure = not_yet_available("the Elasticsearch search store"); break;
    case schema::SearchStore::kMeilisearch: failure = not_yet_available("the Meilisearch search store"); break;
    case schema::SearchStore::kFoundationDb:
      failure = "Binary was not compiled with the selected search store backend";
      break;
    case schema::SearchStore::kPostgreSql: {
      auto opened = open::open_postgres_store(settings.postgreSql);
      if (opened) return SearchStore{std::move(*opened)};
      failure = std::move(opened.error());
      break;
    }
    default: failure = not_yet_available("the MySQL search store"); break;
  }
  record_store_build_failure(context, schema::SearchStore::kKind, std::move(failure));
  return std::nullopt;
}

namespace {

// The PostgreSQL store that holds the search tables of a search store: the
// store itself, or the primary of its read-replica composite.
postgres::PostgresStore* postgres_search_tables(const Store& store) {
  const Backend* backend = store.backend().get();
  if (store.kind() == StoreKind::SqlReadReplicas) {
    backend = static_cast<const SqlReadReplicaStore&>(*backend).primary().get();
  }
  if (backend == nullptr || backend->kind() != StoreKind::Postgres) return nullptr;
  return const_cast<postgres::PostgresStore*>(static_cast<const postgres::PostgresStore*>(backend));
}

}  // namespace

Result<void> create_indexes(const SearchStore& store) {
  if (auto* tables = postgres_search_tables(store.store)) return tables->create_search_tables();
  return {};
}

Result<uint64_t> unindex(const SearchStore& store, SearchIndex index,
                         const std::vector<search::SearchFilter>& filters) {
  if (auto* tables = postgres_search_tables(store.store)) return tables->unindex(index, filters);
  return std::unexpected(Error(trc::StoreEvent::NotSupported)
                             .details(not_yet_available(std::string("removing search documents from a ") +
                                                        std::string(store_kind_name(store.store.kind())) + " store")));
}

std::optional<BlobStore> build_blob_store(Bootstrap& context) {
  const auto settings = read_store_settings<schema::BlobStore>(context);
  std::string failure;
  switch (settings.variant) {
    case schema::BlobStore::kDefault: return BlobStore(context.data_store());
    case schema::BlobStore::kFileSystem: {
      auto opened = FsStore::open(FsStoreSettings{settings.fileSystem.path, settings.fileSystem.depth});
      if (opened) return std::move(*opened);
      failure = std::move(opened.error());
      break;
    }
    case schema::BlobStore::kAzure:
    case schema::BlobStore::kFoundationDb:
      failure = "Binary was not compiled with the selected blob store backend";
      break;
    case schema::BlobStore::kSharded: failure = not_yet_available("the sharded blob store"); break;
    case schema::BlobStore::kS3: failure = not_yet_available("the S3 blob store"); break;
    case schema::BlobStore::kPostgreSql: {
      auto opened = open::open_postgres_store(settings.postgreSql);
      if (opened) return BlobStore(std::move(*opened));
      failure = std::move(opened.error());
      break;
    }
    default: failure = not_yet_available("the MySQL blob store"); break;
  }
  record_store_build_failure(context, schema::BlobStore::kKind, std::move(failure));
  return std::nullopt;
}

void check_coordinator(Bootstrap& context) {
  if (coordinator_configured(context))
    record_store_build_failure(context, schema::Coordinator::kKind,
                               "Binary was not compiled with the selected coordinator backend");
}

namespace {

// TracingStore and MetricsStore share their variant numbering.
template <class T>
std::optional<Store> build_history_store(Bootstrap& context, std::string_view name) {
  const auto settings = read_store_settings<T>(context);
  std::string failure;
  switch (settings.variant) {
    case T::kDisabled: return std::nullopt;
    case T::kDefault: return context.data_store();
    case T::kFoundationDb:
      failure = "Binary was not compiled with the selected " + std::string(name) + " store backend";
      break;
    case T::kPostgreSql: failure = not_yet_available("the PostgreSQL " + std::string(name) + " store"); break;
    default: failure = not_yet_available("the MySQL " + std::string(name) + " store"); break;
  }
  context.push_warning(registry::BootstrapWarning{std::move(failure), kStoreSingletonId, ObjectType(T::kKind)});
  return std::nullopt;
}

}  // namespace

std::optional<Store> build_telemetry_store(Bootstrap& context, ObjectType kind) {
  if (kind.id() == schema::MetricsStore::kKind) return build_history_store<schema::MetricsStore>(context, "metrics");
  return build_history_store<schema::TracingStore>(context, "tracing");
}

StoreSet build_stores(Bootstrap& context) {
  auto in_memory = build_in_memory_store(context);
  Directories directories;
  auto search = build_search_store(context);
  if (search) {
    if (auto created = create_indexes(*search); !created)
      context.push_warning(registry::BootstrapWarning{"Failed to create search indexes: " + created.error().to_string(),
                                                      kStoreSingletonId, ObjectType(schema::SearchStore::kKind)});
  }
  StoreSet set{std::move(in_memory), directories, std::move(search), context.registry(), context.data_store(),
               std::nullopt, std::nullopt, std::nullopt};
  set.blob = build_blob_store(context);
  check_coordinator(context);
  set.tracing = build_telemetry_store(context, ObjectType(schema::TracingStore::kKind));
  set.metrics = build_telemetry_store(context, ObjectType(schema::MetricsStore::kKind));
  return set;
}

}  // namespace v1::store::build
