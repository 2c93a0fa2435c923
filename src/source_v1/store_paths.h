// Where a version 1 store lies on this host: the local paths of a store
// definition passed through a path map, and the test that a store kept in
// local files is really there before anything reads it.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "v1/registry/schema/data_store.h"

namespace source_v1 {

// Takes a path as written in a definition and gives the path on this host.
using PathMap = std::function<std::string(const std::string&)>;

// The definition with its location passed through `map` once: the path of
// a RocksDB or SQLite store, the cluster file of a FoundationDB store when
// it names one. Network stores, and every definition without a map, come
// back unchanged.
v1::registry::schema::DataStore map_store_paths(v1::registry::schema::DataStore definition, const PathMap* map);

// None when the store exists (a SQLite file, or a RocksDB directory holding
// a regular file "CURRENT", symbolic links followed) or is not kept in local
// files; else "the v1 store {path} does not exist" with the path as written.
std::optional<std::string> check_store_exists(const v1::registry::schema::DataStore& definition);

}  // namespace source_v1
