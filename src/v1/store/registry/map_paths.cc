#include "v1/store/registry/map_paths.h"

#include <utility>

namespace v1::store::registry {

using v1::registry::schema::DataStore;

DataStore map_data_store_paths(DataStore store, const std::function<std::string(std::string_view)>& map) {
  switch (store.variant) {
    case DataStore::kRocksDb: store.rocksDb.path = map(store.rocksDb.path); break;
    case DataStore::kSqlite: store.sqlite.path = map(store.sqlite.path); break;
    case DataStore::kFoundationDb:
      if (store.foundationDb.clusterFile) store.foundationDb.clusterFile = map(*store.foundationDb.clusterFile);
      break;
    default: break;  // network stores have no location on this host
  }
  return store;
}

}  // namespace v1::store::registry
