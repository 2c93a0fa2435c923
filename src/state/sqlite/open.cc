#include "state/sqlite/open.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <fmt/format.h>

#include "platform/text/ascii.h"
#include "platform/text/utf8.h"
#include "state/sqlite/schema.h"

namespace state::sqlite {
namespace {

constexpr std::string_view kPragmas =
    "\nPRAGMA journal_mode = WAL;\nPRAGMA synchronous = FULL;\nPRAGMA busy_timeout = 30000;\nPRAGMA foreign_keys = OFF;\n";

Result<int64_t> query_int(Connection& conn, std::string_view sql) {
  TW_TRY(Statement stmt, conn.prepare(sql));
  TW_TRY(bool row, stmt.step());
  if (!row) return std::unexpected(StateError::sqlite(fmt::format("query returned no rows: {}", sql)));
  return stmt.column_int64(0);
}

Result<Connection> open_read_only(const std::filesystem::path& db_path) {
  // First attempt: a connection that only reads (query_only), opened for
  // writing where the file allows it. A connection opened read-only cannot
  // remove the "-wal" and "-shm" files it makes beside a database in WAL
  // mode, so they would stay after every status or report; this one removes
  // them when it is the last to close. SQLite opens a file it may not write
  // read-only.
  {
    auto conn = Connection::open(db_path.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX);
    if (conn) {
      auto prepared = prepare_read_only(*conn);
      if (prepared) return std::move(*conn);
      if (prepared.error().kind() != StateError::Kind::Sqlite) return std::unexpected(std::move(prepared.error()));
    }
  }
  // Second attempt: immutable mode, for a file whose side files cannot be
  // created or read (a read-only directory, a copied database).
  TW_TRY(Connection conn, Connection::open(immutable_uri(db_path),
                                                 SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX));
  TW_CHECK(prepare_read_only(conn));
  return conn;
}

Result<void> check_version_and_create_schema(Connection& conn) {
  TW_TRY(int64_t version, read_user_version(conn));
  TW_TRY(int64_t tables, count_tables(conn));
  if (version == 0 && tables > 0) {
    return std::unexpected(StateError::invalid_data(
        "the state database has tables but no schema version; use a new --state directory"));
  }
  if (version != 0 && version != SCHEMA_VERSION) {
    return std::unexpected(StateError::invalid_data(fmt::format(
        "state schema version {} was written by a development build; use a new --state directory", version)));
  }
  TW_CHECK(conn.exec(SCHEMA));
  return set_user_version(conn);
}

Result<Connection> open_read_write(const std::filesystem::path& dir, const std::filesystem::path& db_path) {
  TW_CHECK(ensure_state_dir(dir));
  int fd = ::open(db_path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return std::unexpected(StateError::from_errno(errno));
  ::close(fd);

  TW_TRY(Connection conn,
               Connection::open(db_path.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX));
  TW_CHECK(conn.exec(kPragmas));
  {
    TW_TRY(Statement stmt, conn.prepare("PRAGMA journal_mode"));
    TW_TRY(bool row, stmt.step());
    std::string mode;
    if (row) {
      TW_TRY(std::string m, stmt.column_text(0));
      mode = std::move(m);
    }
    if (!platform::text::equal_ignoring_ascii_case(mode, "wal")) {
      return std::unexpected(StateError::sqlite(fmt::format("cannot enable WAL journal mode (got {})", mode)));
    }
  }
  TW_CHECK(check_version_and_create_schema(conn));
  return conn;
}

}  // namespace

Result<int64_t> read_user_version(Connection& conn) {
  TW_TRY(int64_t version, query_int(conn, "PRAGMA user_version"));
  if (version > SCHEMA_VERSION) {
    return std::unexpected(StateError::invalid_data(
        fmt::format("state schema version {} is newer than supported {}", version, SCHEMA_VERSION)));
  }
  return version;
}

Result<int64_t> count_tables(Connection& conn) {
  return query_int(conn, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table'");
}

Result<void> set_user_version(Connection& conn) {
  return conn.exec(fmt::format("PRAGMA user_version = {}", SCHEMA_VERSION));
}

Result<void> prepare_read_only(Connection& conn) {
  TW_CHECK(conn.exec("PRAGMA query_only = 1"));
  TW_CHECK(query_int(conn, "SELECT COUNT(*) FROM sqlite_master"));
  TW_TRY(int64_t version, read_user_version(conn));
  if (version != SCHEMA_VERSION) {
    return std::unexpected(
        StateError::invalid_data(fmt::format("state schema version {} differs from {}", version, SCHEMA_VERSION)));
  }
  return {};
}

std::string immutable_uri(const std::filesystem::path& db_path) {
  std::string lossy;
  platform::text::append_lossy_utf8(lossy, db_path.native());
  std::string uri = "file:";
  for (char c : lossy) {
    switch (c) {
      case '#':
        uri += "%23";
        break;
      case '%':
        uri += "%25";
        break;
      case '?':
        uri += "%3f";
        break;
      default:
        uri += c;
    }
  }
  uri += "?immutable=1";
  return uri;
}

Result<void> ensure_state_dir(const std::filesystem::path& dir) {
  struct stat st {};
  if (::stat(dir.c_str(), &st) == 0) return {};
  // Create every missing component from the top down, each with 0700.
  std::filesystem::path partial;
  for (const auto& part : dir) {
    partial /= part;
    if (partial.empty() || ::stat(partial.c_str(), &st) == 0) continue;
    if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) return std::unexpected(StateError::from_errno(errno));
  }
  return {};
}

Result<Connection> open_connection(const std::filesystem::path& dir, OpenMode mode) {
  std::filesystem::path db_path = dir / DATABASE_FILE;
  if (mode == OpenMode::Create) return open_read_write(dir, db_path);
  struct stat st {};
  if (::stat(db_path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    return std::unexpected(StateError::not_found(db_path.string()));
  }
  return open_read_only(db_path);
}

}  // namespace state::sqlite
