// Opening a PostgreSQL data store, its tables, point reads, scans and blobs.
#include "v1/store/postgres/postgres_store.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>

#include "platform/codec/fixed.h"
#include "v1/store/postgres/client_error.h"
#include "v1/store/postgres/postgres_error.h"
#include "v1/store/postgres/sql.h"
#include "v1/store/sqlite/table_definitions.h"
#include "v1/store/subspace.h"

namespace v1::store::postgres {
namespace {

using platform::sql::PgConnection;
using platform::sql::PgParam;
using platform::sql::PgPool;
using platform::sql::PgTransactionState;

// The CA bundle of the system (Debian's), which libpq 15 cannot name itself.
constexpr const char* kSystemCaBundle = "/etc/ssl/certs/ca-certificates.crt";

Error no_table() { return pg_error(platform::sql::PgError{"no table for the subspace", std::nullopt}); }

}  // namespace

platform::sql::PgConnectParams connect_params(const PostgresSettings& s) {
  platform::sql::PgConnectParams p;
  p.host = s.host;
  p.port = s.port;
  p.database = s.database;
  p.user = s.user.value_or("");
  p.password = s.password.value_or("");
  p.options = s.options;
  if (s.connect_timeout) {
    // libpq counts whole seconds; a part of a second waits a whole one.
    const auto ms = s.connect_timeout->count();
    p.connect_timeout_seconds = static_cast<uint32_t>(std::max<int64_t>((ms + 999) / 1000, 1));
  }
  if (s.use_tls) {
    if (s.allow_invalid_certs) {
      p.sslmode = "require";
    } else {
      p.sslmode = "verify-full";
      p.sslrootcert = kSystemCaBundle;
    }
  } else {
    p.sslmode = "disable";
  }
  return p;
}

std::shared_ptr<PostgresStore> PostgresStore::open(const PostgresSettings& settings) {
  PgPool::Options options;
  options.max_size = settings.pool_max_connections
                         ? static_cast<std::size_t>(std::max<uint64_t>(*settings.pool_max_connections, 1))
                         : PgPool::default_max_size();
  options.create = [params = connect_params(settings)] { return PgConnection::connect(params); };
  options.recycle = [method = settings.recycling](PgConnection& c) { return recycle_connection(c, method).has_value(); };
  return std::make_shared<PostgresStore>(PgPool(std::move(options)));
}

Result<platform::sql::PgPooledConnection> PostgresStore::connection() const {
  auto c = pool_.get();
  if (!c) return std::unexpected(pg_error(std::move(c.error())));
  return std::move(*c);
}

Result<void> PostgresStore::create_tables() {
  auto c = connection();
  if (!c) return std::unexpected(std::move(c.error()));
  for (char letter : kSubspaces) {
    const auto subspace = static_cast<uint8_t>(letter);
    if (!has_table(subspace)) continue;
    const std::string sql = sqlite::create_table_statement(sqlite::SqlDialect::Postgres, subspace);
    if (auto r = (*c)->simple_query(sql); !r) return std::unexpected(pg_error(std::move(r.error())));
  }
  return {};
}

Result<bool> PostgresStore::get(uint8_t subspace, ByteView key, const ValueFn& found) {
  if (!has_table(subspace)) return std::unexpected(no_table());
  std::optional<Bytes> value;
  {
    auto c = connection();
    if (!c) return std::unexpected(std::move(c.error()));
    const bool key_only = is_key_only(subspace);
    const std::string sql = key_only ? texts::exists(subspace) : texts::get_value(subspace);
    const PgParam params[] = {bytes_param(key)};
    auto r = (*c)->exec(sql, params);
    if (!r) return std::unexpected(pg_error(std::move(r.error())));
    if (r->rows() == 0) return false;
    if (key_only) {
      value.emplace();
    } else if (subspace == kCounterTable) {
      auto n = column_i64(r->row(0), 0);
      if (!n) return std::unexpected(std::move(n.error()));
      value.emplace();
      platform::codec::put_fixed_le<int64_t>(*value, *n);
    } else {
      auto bytes = column_bytes(r->row(0), 0);
      if (!bytes) return std::unexpected(std::move(bytes.error()));
      value = std::move(*bytes);
    }
  }
  if (auto r = found(*value); !r) return std::unexpected(std::move(r.error()));
  return true;
}

Result<bool> PostgresStore::exists(uint8_t subspace, ByteView key) {
  if (!has_table(subspace)) return std::unexpected(no_table());
  auto c = connection();
  if (!c) return std::unexpected(std::move(c.error()));
  const PgParam params[] = {bytes_param(key)};
  auto r = (*c)->exec(texts::exists(subspace), params);
  if (!r) return std::unexpected(pg_error(std::move(r.error())));
  return r->rows() > 0;
}

Result<int64_t> PostgresStore::get_counter(uint8_t subspace, ByteView key) {
  if (!has_table(subspace)) return std::unexpected(no_table());
  auto c = connection();
  if (!c) return std::unexpected(std::move(c.error()));
  const PgParam params[] = {bytes_param(key)};
  auto r = (*c)->exec(texts::get_value(subspace), params);
  if (!r) return std::unexpected(pg_error(std::move(r.error())));
  if (r->rows() == 0) return 0;
  return column_i64(r->row(0), 0);
}

Result<void> PostgresStore::delete_range(uint8_t subspace, ByteView from, ByteView to) {
  if (!has_table(subspace)) return std::unexpected(no_table());
  auto c = connection();
  if (!c) return std::unexpected(std::move(c.error()));
  const PgParam params[] = {bytes_param(from), bytes_param(to)};
  auto r = (*c)->exec(texts::delete_range(subspace), params);
  if (!r) return std::unexpected(pg_error(std::move(r.error())));
  return {};
}

Result<std::optional<Bytes>> PostgresStore::get_blob(ByteView key, uint64_t start, uint64_t end) {
  auto c = connection();
  if (!c) return std::unexpected(std::move(c.error()));
  const PgParam params[] = {bytes_param(key)};
  auto r = (*c)->exec(texts::get_value('t'), params);
  if (!r) return std::unexpected(pg_error(std::move(r.error())));
  if (r->rows() == 0) return std::optional<Bytes>();
  auto blob = column_bytes(r->row(0), 0);
  if (!blob) return std::unexpected(std::move(blob.error()));
  if (start == 0 && end == std::numeric_limits<uint64_t>::max()) return std::optional<Bytes>(std::move(*blob));
  const uint64_t stop = std::min<uint64_t>(end, blob->size());
  if (start >= stop) return std::optional<Bytes>(Bytes{});
  return std::optional<Bytes>(Bytes(blob->begin() + static_cast<std::ptrdiff_t>(start),
                                    blob->begin() + static_cast<std::ptrdiff_t>(stop)));
}

Result<void> PostgresStore::put_blob(ByteView key, ByteView bytes) {
  auto c = connection();
  if (!c) return std::unexpected(std::move(c.error()));
  const PgParam params[] = {bytes_param(key), bytes_param(bytes)};
  auto r = (*c)->exec(texts::upsert_value('t'), params);
  if (!r) return std::unexpected(pg_error(std::move(r.error())));
  return {};
}

Result<bool> PostgresStore::delete_blob(ByteView key) {
  auto c = connection();
  if (!c) return std::unexpected(std::move(c.error()));
  const PgParam params[] = {bytes_param(key)};
  auto r = (*c)->exec(texts::delete_key('t'), params);
  if (!r) return std::unexpected(pg_error(std::move(r.error())));
  return r->affected_rows() > 0;
}

}  // namespace v1::store::postgres
