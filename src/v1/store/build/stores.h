// The stores of a version 1 deployment other than the data store, built
// from the singleton store settings of the registry (InMemoryStore,
// SearchStore, BlobStore, Coordinator, TracingStore, MetricsStore).
//
// Building never fails as a whole: a missing or invalid settings object
// falls back to its kind's default variant, and a store that cannot be
// built is left out and recorded in the start-up context: a Build issue
// (object id, kind, text) for the in-memory, search and blob stores and the
// coordinator, a warning (no property) for the tracing and metrics stores
// and the search index creation.
//
// Only the back ends this program carries are built: the data store itself
// (every `Default` variant), the local in-process store, the file-system
// blob store and PostgreSQL blob and search stores. A search store kept in
// PostgreSQL (the data store's database or one of its own) gets its search
// tables when the stores are built. The Redis, S3, Elasticsearch,
// Meilisearch, sharded and MySQL variants, and PostgreSQL telemetry stores,
// record "... is not yet available".
//
// REQUIRES: the context is used by one caller at a time.
#pragma once

#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <variant>

#include "v1/registry/object_type.h"
#include "v1/store/blob/blob_store.h"
#include "v1/store/registry/bootstrap.h"
#include "v1/store/registry/registry.h"
#include "v1/store/search/search_filter.h"
#include "v1/store/store.h"
#include "v1/store/value_class.h"

namespace v1::store::build {

// The local in-process in-memory store of a single node: an empty
// concurrent map, shared by every holder of the handle.
struct LocalInMemoryStore {
  mutable std::shared_mutex lock;
  std::unordered_map<std::string, std::string> values;
};

// The in-memory store shared by the servers of a deployment.
struct InMemoryStore {
  std::shared_ptr<LocalInMemoryStore> local;
};

// The full-text search store: the data store itself (`Default`).
struct SearchStore {
  Store store;
};

// The directory settings; their reader is still to come, so the defaults
// (no directories configured) stand in.
struct Directories {};

struct StoreSet {
  std::optional<InMemoryStore> in_memory;
  Directories directories;
  std::optional<SearchStore> search;
  Registry registry;
  Store data;
  std::optional<BlobStore> blob;
  std::optional<Store> tracing;
  std::optional<Store> metrics;
};

// The refusal of the local in-memory store beside a coordinator.
inline constexpr const char* kLocalInMemoryRefused =
    "The local in-memory store cannot be used when a cluster coordinator is configured, use a Redis in-memory "
    "store or disable the coordinator";

std::optional<InMemoryStore> build_in_memory_store(registry::Bootstrap& context);
std::optional<SearchStore> build_search_store(registry::Bootstrap& context);
// Creates the indexes a search store needs: the search tables (and their
// indexes) of a PostgreSQL store, or of the PostgreSQL primary of a
// read-replica store; the other data stores need none.
Result<void> create_indexes(const SearchStore& store);
// Deletes the documents of `index` that `filters` select from the search
// tables of a PostgreSQL search store (see create_indexes) and answers how
// many; filters without a condition are refused. Other stores answer
// "store.not-supported".
Result<uint64_t> unindex(const SearchStore& store, SearchIndex index,
                         const std::vector<search::SearchFilter>& filters);
std::optional<BlobStore> build_blob_store(registry::Bootstrap& context);
// Records a Build issue when a coordinator other than Disabled is set.
void check_coordinator(registry::Bootstrap& context);
// `kind` is TracingStore or MetricsStore.
std::optional<Store> build_telemetry_store(registry::Bootstrap& context, v1::registry::ObjectType kind);

// Every step above, in this order: in-memory store, directories, search
// store and its indexes, blob store, coordinator, tracing, metrics.
StoreSet build_stores(registry::Bootstrap& context);

}  // namespace v1::store::build
