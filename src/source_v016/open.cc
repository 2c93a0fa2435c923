// Reading the store definition, opening the data store, reading the schema
// version.
#include "source_v016/open.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

#include <fmt/format.h>

#include "v016/registry/data_store_text.h"
#include "v016/registry/descriptor.h"
#include "v016/registry/engine.h"
#include "v016/registry/validation_error.h"
#include "v016/store/open/build_data_store.h"
#include "v016/store/sqlite/sqlite_store.h"

namespace source_v016 {

using v016::registry::schema::DataStore;

std::expected<SourceConfig, std::string> read_store_definition(const std::string& path) {
  std::string text;
  {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::unexpected(fmt::format("cannot read {}: {}", path, std::strerror(errno)));
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) return std::unexpected(fmt::format("cannot read {}: {}", path, std::strerror(errno)));
  }
  auto parsed = v016::registry::data_store::deserialize_value(text);
  if (!parsed) return std::unexpected(fmt::format("cannot parse {}: {}", path, parsed.error().text()));
  // A required field missing or empty ("path" of a SQLite store) is refused
  // before anything is opened.
  v016::registry::ValidationErrors findings;
  v016::registry::engine::validate(*v016::registry::desc::find_type("DataStore"), &*parsed, findings);
  if (!findings.empty()) {
    std::string text = fmt::format("invalid store definition {}: ", path);
    for (std::size_t i = 0; i < findings.size(); ++i) text += (i == 0 ? "" : "; ") + findings[i].to_string();
    return std::unexpected(std::move(text));
  }
  SourceConfig config;
  config.data_store = std::move(*parsed);
  return config;
}

DataStore remap_store_paths(DataStore definition, const PathMap& map) {
  if (!map) return definition;
  switch (definition.variant) {
    case DataStore::kRocksDb:
      definition.rocksDb.path = map(definition.rocksDb.path);
      break;
    case DataStore::kSqlite:
      definition.sqlite.path = map(definition.sqlite.path);
      break;
    case DataStore::kFoundationDb:
      if (definition.foundationDb.clusterFile) {
        definition.foundationDb.clusterFile = map(*definition.foundationDb.clusterFile);
      }
      break;
    default:
      break;
  }
  return definition;
}

std::expected<v016::store::Store, std::string> open_data_store(DataStore definition) {
  switch (definition.variant) {
    case DataStore::kRocksDb:
      return std::unexpected(v016::store::open::missing_back_end("RocksDB"));
    case DataStore::kSqlite: {
      auto opened = v016::store::sqlite::SqliteStore::open_read_only(
          v016::store::open::sqlite_settings(definition.sqlite));
      if (!opened) return std::unexpected(std::move(opened.error()));
      return v016::store::Store(std::move(opened->store));
    }
    default:
      return v016::store::open::build_data_store(std::move(definition));
  }
}

std::expected<std::optional<uint32_t>, std::string> read_schema_key(const v016::store::Store& store,
                                                                   uint8_t subspace) {
  auto version = store.get_u32(v016::store::RawKey{subspace, v016::store::Bytes{0x00}});
  if (!version) return std::unexpected(fmt::format("cannot read the schema version: {}", version.error().to_string()));
  return *version;
}

std::expected<SchemaVersion, std::string> read_schema_version(const v016::store::Store& store) {
  auto v1 = read_schema_key(store, 'u');
  if (!v1) return std::unexpected(std::move(v1.error()));
  if (*v1) return SchemaVersion::v1(**v1);
  auto v016 = read_schema_key(store, 'p');
  if (!v016) return std::unexpected(std::move(v016.error()));
  if (*v016) return SchemaVersion::v016(**v016);
  return SchemaVersion::missing();
}

}  // namespace source_v016
