#include "source_v1/store_paths.h"

#include <sys/stat.h>

#include <filesystem>

namespace source_v1 {
namespace {

using DataStore = v1::registry::schema::DataStore;

// Any failure to read the status counts as absent; so does anything but a
// regular file.
bool regular_store_file(const std::filesystem::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

DataStore map_store_paths(DataStore definition, const PathMap* map) {
  if (map == nullptr) return definition;
  switch (definition.variant) {
    case DataStore::kRocksDb:
      definition.rocksDb.path = (*map)(definition.rocksDb.path);
      break;
    case DataStore::kSqlite:
      definition.sqlite.path = (*map)(definition.sqlite.path);
      break;
    case DataStore::kFoundationDb:
      if (definition.foundationDb.clusterFile) {
        definition.foundationDb.clusterFile = (*map)(*definition.foundationDb.clusterFile);
      }
      break;
    default:
      break;
  }
  return definition;
}

std::optional<std::string> check_store_exists(const DataStore& definition) {
  const std::string* path = nullptr;
  bool exists = true;
  if (definition.variant == DataStore::kRocksDb) {
    path = &definition.rocksDb.path;
    // The path operator adds no second "/" after a trailing one.
    exists = regular_store_file(std::filesystem::path(*path) / "CURRENT");
  } else if (definition.variant == DataStore::kSqlite) {
    path = &definition.sqlite.path;
    exists = regular_store_file(*path);
  }
  if (exists) return std::nullopt;
  return "the v1 store " + *path + " does not exist";
}

}  // namespace source_v1
