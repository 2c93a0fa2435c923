// Opening a version 0.16 SQLite store, read-write or read-only, setting up
// its connections and creating its tables.
#include <fmt/format.h>

#include <filesystem>
#include <chrono>

#include "platform/log/log.h"
#include "platform/text/utf8.h"
#include "v016/store/sqlite/errors.h"
#include "v016/store/sqlite/sqlite_store.h"
#include "v016/store/sqlite/tables.h"

namespace v016::store::sqlite {
namespace {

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

SqlitePool::Options pool_options(const SqliteSettings& settings, SqlitePool::Opener open) {
  SqlitePool::Options options;
  options.max_size = std::max<uint32_t>(settings.pool_max_connections, 1);
  // Every connection is opened when the pool is built and kept open; the
  // building waits for them as long as a checkout would.
  options.min_idle = options.max_size;
  options.wait_at_build = true;
  options.timeout = settings.connection_timeout;
  options.test_on_checkout = true;
  options.idle_timeout = std::chrono::seconds(600);
  options.max_lifetime = std::chrono::seconds(1800);
  options.maintenance_interval = std::chrono::seconds(30);
  options.open = std::move(open);
  // A failed opening is retried later; the log says why it failed.
  options.on_open_error = [](const std::string& text) {
    platform::log::error("v016::store::sqlite", "cannot open a pooled SQLite connection", {{"error", text}});
  };
  return options;
}

std::expected<std::shared_ptr<SqliteStore>, std::string> SqliteStore::build(const SqliteSettings& settings,
                                                                            std::string name, int flags,
                                                                            bool read_only) {
  auto pool = SqlitePool::build(pool_options(
      settings,
      [name = std::move(name), flags, read_only]() -> std::expected<std::unique_ptr<SqliteConnection>, SqliteError> {
        auto c = SqliteConnection::open(name, flags, kStatementCache);
        if (!c) return std::unexpected(std::move(c.error()));
        if (auto r = customize_connection(**c, read_only); !r) return std::unexpected(std::move(r.error()));
        return c;
      }));
  if (!pool) return std::unexpected(fmt::format("Failed to build connection pool: {}", pool.error()));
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
  if (!platform::text::is_valid_utf8(path)) {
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
