// Choosing and opening the back end of a DataStore definition.
#include "v1/store/open/open_data_store.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "v1/store/sqlite/sqlite_store.h"

namespace v1::store::open {
namespace {

using v1::registry::schema::DataStore;

// The schema bounds these fields (poolWorkers 1 to 64, poolMaxConnections
// 1 to 8192); an unchecked value is clamped rather than wrapped.
std::optional<uint32_t> narrow(const std::optional<uint64_t>& v) {
  if (!v) return std::nullopt;
  return static_cast<uint32_t>(std::min<uint64_t>(*v, std::numeric_limits<uint32_t>::max()));
}

std::expected<Store, std::string> as_store(std::expected<std::shared_ptr<sqlite::SqliteStore>, std::string> opened) {
  if (!opened) return std::unexpected(std::move(opened.error()));
  return Store(std::move(*opened));
}

std::string missing_back_end(const char* name) {
  return std::string("the ") + name + " data store back end is not yet available";
}

}  // namespace

sqlite::SqliteSettings sqlite_settings(const v1::registry::schema::SqliteStore& settings) {
  sqlite::SqliteSettings out;
  out.path = settings.path;
  out.pool_workers = narrow(settings.poolWorkers);
  out.pool_max_connections = narrow(settings.poolMaxConnections);
  return out;
}

std::expected<Store, std::string> open_data_store(DataStore settings) {
  switch (settings.variant) {
    case DataStore::kRocksDb:
      return std::unexpected(missing_back_end("RocksDB"));
    case DataStore::kSqlite:
      return as_store(sqlite::SqliteStore::open(sqlite_settings(settings.sqlite)));
    case DataStore::kFoundationDb:
      return std::unexpected(std::string(kFoundationDbRefused));
    case DataStore::kPostgreSql:
      return std::unexpected(missing_back_end("PostgreSQL"));
    case DataStore::kMySql:
      return std::unexpected(missing_back_end("MySQL"));
    default:
      return std::unexpected(std::string("unknown data store kind"));
  }
}

std::expected<Store, std::string> build_data_store(DataStore settings) {
  switch (settings.variant) {
    case DataStore::kRocksDb:
      return std::unexpected(missing_back_end("RocksDB"));
    case DataStore::kSqlite:
      return as_store(sqlite::SqliteStore::open_read_only(sqlite_settings(settings.sqlite)));
    default:
      return open_data_store(std::move(settings));
  }
}

}  // namespace v1::store::open
