// Choosing and opening the back end of a DataStore definition.
#include "v016/store/open/build_data_store.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "v016/store/sqlite/sqlite_store.h"

namespace v016::store::open {
namespace {

using v016::registry::schema::DataStore;

// The schema bounds these fields (poolWorkers 1 to 64, poolMaxConnections
// 1 to 8192); an unchecked value is clamped rather than wrapped.
uint32_t narrow(uint64_t v) { return static_cast<uint32_t>(std::min<uint64_t>(v, std::numeric_limits<uint32_t>::max())); }

}  // namespace

std::string missing_back_end(std::string_view name) {
  return "the " + std::string(name) + " data store back end is not yet available";
}

sqlite::SqliteSettings sqlite_settings(const v016::registry::schema::SqliteStore& settings) {
  sqlite::SqliteSettings out;
  out.path = settings.path;
  if (settings.poolWorkers) out.pool_workers = narrow(*settings.poolWorkers);
  out.pool_max_connections = narrow(settings.poolMaxConnections);
  return out;
}

std::expected<Store, std::string> build_data_store(DataStore settings) {
  switch (settings.variant) {
    case DataStore::kRocksDb:
      return std::unexpected(missing_back_end("RocksDB"));
    case DataStore::kSqlite: {
      auto opened = sqlite::SqliteStore::open(sqlite_settings(settings.sqlite));
      if (!opened) return std::unexpected(std::move(opened.error()));
      return Store(std::move(*opened));
    }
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

}  // namespace v016::store::open
