// Opening a version 0.16 SQLite store, read-write or read-only, setting up
// its connections and creating its tables.
#include <fmt/format.h>

#include <filesystem>
#include <vector>

#include "v016/store/sqlite/errors.h"
#include "v016/store/sqlite/sqlite_store.h"
#include "v016/store/sqlite/tables.h"
#include "v1/store/utf8.h"

namespace v016::store::sqlite {
namespace {

using platform::sql::PooledConnection;
using platform::sql::SqliteConnection;
using platform::sql::SqliteError;
using platform::sql::SqlitePool;

constexpr std::string_view kReadWriteSetup =
    "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL; PRAGMA temp_store = memory;PRAGMA busy_timeout = 30000;";
constexpr std::string_view kReadOnlySetup =
    "PRAGMA query_only = ON; PRAGMA temp_store = memory; PRAGMA busy_timeout = 30000;";

}  // namespace

std::string immutable_uri(std::string_view path) {
  std::string out = path.starts_with('/') ? "file://" : "file:";
  for (char ch : path) {
    const auto c = static_cast<unsigned char>(ch);
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '.' || c == '/' || c == '_' || c == '~';
    if (plain) {
      out.push_back(ch);
    } else {
      out += fmt::format("%{:02X}", c);
    }
  }
  out += "?immutable=1";
  return out;
}

std::expected<void, SqliteError> SqliteStore::customize_connection(SqliteConnection& c, bool read_only) {
  // exec runs the statements one after another and stops at the first
  // failure; the row journal_mode answers is not one.
  return c.exec(std::string(read_only ? kReadOnlySetup : kReadWriteSetup));
}

SqliteStore::SqliteStore(SqlitePool pool, uint32_t workers) : pool_(std::move(pool)), workers_(workers) {}

std::expected<std::shared_ptr<SqliteStore>, std::string> SqliteStore::build(const SqliteSettings& settings,
                                                                            std::string name, int flags,
                                                                            bool read_only) {
  SqlitePool::Options options;
  options.max_size = std::max<uint32_t>(settings.pool_max_connections, 1);
  options.timeout = settings.connection_timeout;
  options.test_on_checkout = true;
  options.open = [name = std::move(name), flags,
                  read_only]() -> std::expected<std::unique_ptr<SqliteConnection>, SqliteError> {
    auto c = SqliteConnection::open(name, flags, kStatementCache);
    if (!c) return std::unexpected(std::move(c.error()));
    if (auto r = customize_connection(**c, read_only); !r) return std::unexpected(std::move(r.error()));
    return c;
  };
  const auto failed = [](std::string_view text) {
    return std::unexpected(fmt::format("Failed to build connection pool: {}", text));
  };
  auto pool = SqlitePool::build(std::move(options));
  // The shared pool reports a connection it cannot open at once; the text
  // is the one a checkout gives after waiting in vain.
  if (!pool) return failed("timed out waiting for connection: " + pool.error());
  {
    // Open every connection now, so that a built store has them all set up.
    std::vector<PooledConnection> all;
    all.reserve(pool->max_size());
    for (std::size_t i = 0; i < pool->max_size(); ++i) {
      auto c = pool->get();
      if (!c) return failed(c.error());
      all.push_back(std::move(*c));
    }
  }
  return std::make_shared<SqliteStore>(std::move(*pool), sqlite::worker_threads(settings));
}

std::expected<std::shared_ptr<SqliteStore>, std::string> SqliteStore::open(const SqliteSettings& settings) {
  return build(settings, settings.path,
               SqliteConnection::kReadWrite | SqliteConnection::kCreate | SqliteConnection::kUri |
                   SqliteConnection::kNoMutex,
               false);
}

std::expected<SqliteStore::ReadOnly, std::string> SqliteStore::open_read_only(const SqliteSettings& settings) {
  namespace fs = std::filesystem;
  const std::string not_found = fmt::format("SQLite database {} not found", settings.path);
  std::error_code ec;
  const fs::path canonical = fs::canonical(settings.path, ec);
  if (ec) return std::unexpected(not_found);
  const fs::file_status status = fs::status(canonical, ec);
  if (ec || !fs::is_regular_file(status)) return std::unexpected(not_found);
  const std::string path = canonical.string();
  if (!v1::store::valid_utf8(ByteView(reinterpret_cast<const uint8_t*>(path.data()), path.size()))) {
    return std::unexpected(fmt::format("SQLite database {} resolves to a non UTF-8 path", settings.path));
  }
  std::error_code wal_ec;
  (void)fs::status(path + "-wal", wal_ec);
  const bool wal_present = !wal_ec;
  auto store = wal_present
                   ? build(settings, path, SqliteConnection::kReadOnly | SqliteConnection::kNoMutex, true)
                   : build(settings, immutable_uri(path),
                           SqliteConnection::kReadOnly | SqliteConnection::kUri | SqliteConnection::kNoMutex, true);
  if (!store) return std::unexpected(std::move(store.error()));
  return ReadOnly{std::move(*store), wal_present};
}

Result<platform::sql::PooledConnection> SqliteStore::connection() const {
  auto c = pool_.get();
  if (!c) return std::unexpected(sqlite_error(std::move(c.error())));
  return std::move(*c);
}

Result<void> SqliteStore::create_tables() {
  auto c = connection();
  if (!c) return std::unexpected(std::move(c.error()));
  for (char letter : kTables) {
    if (auto r = (*c)->exec(create_table_statement(static_cast<uint8_t>(letter))); !r) {
      return std::unexpected(sqlite_error(r.error()));
    }
  }
  return {};
}

}  // namespace v016::store::sqlite
