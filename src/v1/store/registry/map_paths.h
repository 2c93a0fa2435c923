// The file-system locations inside a data store definition, rewritten
// through the operator's path map, so that a definition written for the
// server's own host opens from the host that runs the migration.
//
//   RocksDb       path          passed through the map
//   Sqlite        path          passed through the map
//   FoundationDb  clusterFile   passed through the map when present
//   PostgreSql, MySql           unchanged; the map is not called
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "v1/registry/schema/data_store.h"

namespace v1::store::registry {

// The definition with each location replaced by what `map` returns for it;
// the variant and every other field stay as they are. Never fails.
// REQUIRES: `map` is callable.
v1::registry::schema::DataStore map_data_store_paths(v1::registry::schema::DataStore store,
                                                     const std::function<std::string(std::string_view)>& map);

}  // namespace v1::store::registry
