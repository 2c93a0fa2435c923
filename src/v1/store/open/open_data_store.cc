// Choosing and opening the back end of a DataStore definition.
#include "v1/store/open/open_data_store.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "v1/registry/utils/secret/secret_key.h"
#include "v1/store/postgres/postgres_store.h"
#include "v1/store/read_replica_store.h"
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

// The settings of one PostgreSQL server (the primary's or a replica's),
// with its password resolved; a secret that cannot be resolved fails with
// the resolver's text.
template <class Server>
std::expected<postgres::PostgresSettings, std::string> server_settings(const Server& server,
                                                                       postgres::PostgresSettings base) {
  auto secret = v1::registry::utils::secret::resolve_key(server.authSecret);
  if (!secret) return std::unexpected(std::move(secret.error()));
  base.host = server.host;
  base.port = static_cast<uint16_t>(std::min<uint64_t>(server.port, 65535));
  base.database = server.database;
  base.user = server.authUsername;
  base.password.reset();
  if (*secret) base.password = std::string((*secret)->view());
  base.options = server.options;
  return base;
}

}  // namespace

std::expected<Store, std::string> open_postgres_store(const v1::registry::schema::PostgreSqlStore& s) {
  namespace schema = v1::registry::schema;
  postgres::PostgresSettings common;
  common.use_tls = s.useTls;
  common.allow_invalid_certs = s.allowInvalidCerts;
  if (s.connectTimeout) common.connect_timeout = std::chrono::milliseconds(s.connectTimeout->millis());
  common.pool_max_connections = s.poolMaxConnections;
  switch (s.poolRecyclingMethod) {
    case schema::PostgreSqlRecyclingMethod::verified: common.recycling = postgres::RecyclingMethod::Verified; break;
    case schema::PostgreSqlRecyclingMethod::clean: common.recycling = postgres::RecyclingMethod::Clean; break;
    default: common.recycling = postgres::RecyclingMethod::Fast; break;
  }
  auto primary_settings = server_settings(s, common);
  if (!primary_settings) return std::unexpected(std::move(primary_settings.error()));
  std::shared_ptr<Backend> primary = postgres::PostgresStore::open(*primary_settings);
  if (s.readReplicas.empty()) return Store(std::move(primary));
  std::vector<std::shared_ptr<Backend>> replicas;
  for (const auto& item : s.readReplicas) {
    auto replica_settings = server_settings(item.value, common);
    if (!replica_settings) return std::unexpected(std::move(replica_settings.error()));
    replicas.push_back(postgres::PostgresStore::open(*replica_settings));
  }
  auto composite = SqlReadReplicaStore::create(std::move(primary), std::move(replicas));
  if (!composite) return std::unexpected(std::move(composite.error()));
  return Store(std::move(*composite));
}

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
      return open_postgres_store(settings.postgreSql);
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
