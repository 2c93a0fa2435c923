// Opening an SQLite data store, read-write or read-only, and creating its
// tables.
#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <thread>

#include "generic/store/worker_count.h"
#include "platform/text/utf8.h"
#include "v1/store/sqlite/errors.h"
#include "v1/store/sqlite/sqlite_store.h"
#include "v1/store/sqlite/table_definitions.h"
#include "v1/store/subspace.h"

namespace v1::store::sqlite {
namespace {

using platform::sql::SqliteConnection;
using platform::sql::SqlitePool;

// The set-up of every read-write connection: the busy time-out first (so
// the statements after it wait for another writer too), write-ahead logging
// with full syncs (a committed chunk survives a power loss), and temporary
// tables in memory.
std::string read_write_pragmas(const SqliteSettings& s) {
  return fmt::format(
      "PRAGMA busy_timeout = {}; PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL; "
      "PRAGMA temp_store = memory;",
      s.busy_timeout.count());
}

std::string read_only_pragmas(const SqliteSettings& s) {
  return fmt::format("PRAGMA query_only = ON; PRAGMA temp_store = memory; PRAGMA busy_timeout = {};",
                     s.busy_timeout.count());
}

SqlitePool::Opener opener(std::string name, int flags, std::string setup) {
  return [name = std::move(name), flags, setup = std::move(setup)]()
             -> std::expected<std::unique_ptr<SqliteConnection>, platform::sql::SqliteError> {
    auto c = SqliteConnection::open(name, flags);
    if (!c) return std::unexpected(std::move(c.error()));
    if (auto r = (*c)->exec(setup); !r) return std::unexpected(std::move(r.error()));
    return c;
  };
}

// "file:" URI of a resolved path with '%', '?' and '#' escaped.
std::string file_uri(std::string_view path) {
  std::string out = "file:";
  for (char c : path) {
    if (c == '%') {
      out += "%25";
    } else if (c == '?') {
      out += "%3f";
    } else if (c == '#') {
      out += "%23";
    } else {
      out.push_back(c);
    }
  }
  out += "?immutable=1";
  return out;
}

}  // namespace

uint32_t worker_count(const SqliteSettings& settings) { return generic::store::worker_count(settings.pool_workers); }

SqliteStore::SqliteStore(SqlitePool pool, uint32_t workers, bool read_only)
    : pool_(std::move(pool)),
      statements_(std::make_shared<const SqliteStatementTable>(SqliteStatementTable::build())),
      workers_(std::max<uint32_t>(workers, 4)),
      read_only_(read_only),
      blocking_permits_(std::min<std::size_t>(std::size_t{4} * workers_, rt::Semaphore::kMaxPermits)),
      job_permits_(workers_),
      write_permits_(workers_) {}

std::expected<std::shared_ptr<SqliteStore>, std::string> SqliteStore::open(const SqliteSettings& settings) {
  const uint32_t workers = worker_count(settings);
  SqlitePool::Options options;
  if (settings.pool_max_connections) {
    options.max_size = std::max<uint32_t>(*settings.pool_max_connections, 1);
  } else {
    options.max_size = std::min<uint32_t>(std::max<uint32_t>(workers, 4), 16);
  }
  options.timeout = settings.connection_timeout;
  options.open = opener(settings.path,
                        SqliteConnection::kReadWrite | SqliteConnection::kCreate | SqliteConnection::kUri |
                            SqliteConnection::kNoMutex,
                        read_write_pragmas(settings));
  auto pool = SqlitePool::build(std::move(options));
  if (!pool) return std::unexpected(fmt::format("Failed to build connection pool: {}", pool.error()));
  return std::make_shared<SqliteStore>(std::move(*pool), workers, false);
}

std::expected<std::shared_ptr<SqliteStore>, std::string> SqliteStore::open_read_only(const SqliteSettings& settings) {
  namespace fs = std::filesystem;
  const std::string not_found = fmt::format("SQLite database {} not found", settings.path);
  std::error_code ec;
  const fs::path resolved = fs::canonical(settings.path, ec);
  if (ec) return std::unexpected(not_found);
  if (!fs::is_regular_file(fs::status(resolved, ec)) || ec) return std::unexpected(not_found);
  const std::string resolved_text = resolved.string();
  if (!platform::text::is_valid_utf8(resolved_text)) {
    return std::unexpected(fmt::format("SQLite database {} resolves to a non UTF-8 path", settings.path));
  }
  for (std::string_view suffix : {"-wal", "-journal"}) {
    std::error_code sec;
    (void)fs::status(resolved_text + std::string(suffix), sec);
    if (!sec) {
      return std::unexpected(fmt::format(
          "SQLite database {} has a {} file that was not checkpointed; stop every server using it so it closes "
          "cleanly",
          settings.path, suffix));
    }
  }
  SqlitePool::Options options;
  options.max_size = 4;
  options.timeout = settings.connection_timeout;
  options.test_on_checkout = true;
  options.open = opener(file_uri(resolved_text),
                        SqliteConnection::kReadOnly | SqliteConnection::kUri | SqliteConnection::kNoMutex,
                        read_only_pragmas(settings));
  auto pool = SqlitePool::build(std::move(options));
  if (!pool) return std::unexpected(fmt::format("Failed to build connection pool: {}", pool.error()));
  return std::make_shared<SqliteStore>(std::move(*pool), worker_count(settings), true);
}

Result<platform::sql::PooledConnection> SqliteStore::connection() const {
  auto c = pool_.get();
  if (!c) return std::unexpected(sqlite_error(std::move(c.error())));
  return std::move(*c);
}

Result<generic::store::WorkerBound::Hold> SqliteStore::permit(generic::store::WorkerBound& bound,
                                                              std::stop_token stop) const {
  auto hold = bound.enter(std::move(stop));
  if (!hold) return std::unexpected(Error(trc::ServerEvent::ThreadError).reason("semaphore closed"));
  return std::move(*hold);
}

Result<void> SqliteStore::create_tables() {
  auto c = connection();
  if (!c) return std::unexpected(std::move(c.error()));
  for (char letter : kSubspaces) {
    const std::string sql = create_table_statement(SqlDialect::Sqlite, static_cast<uint8_t>(letter));
    if (auto r = (*c)->exec(sql); !r) return std::unexpected(sqlite_error(r.error()));
  }
  return {};
}

}  // namespace v1::store::sqlite
