#include "platform/sql/sqlite_connection.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform::sql {
namespace {

// The folder holding `path`.
std::string sqlite_parent_folder(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// The error number the last failing system call left on one of the
// connection's files: the database file, else its journal or write-ahead
// log (0 when neither holds one).
int sqlite_file_errno(sqlite3* db) {
  int main_errno = 0;
  if (sqlite3_file_control(db, "main", SQLITE_FCNTL_LAST_ERRNO, &main_errno) == SQLITE_OK && main_errno != 0) {
    return main_errno;
  }
  sqlite3_file* journal = nullptr;
  if (sqlite3_file_control(db, "main", SQLITE_FCNTL_JOURNAL_POINTER, &journal) != SQLITE_OK || journal == nullptr ||
      journal->pMethods == nullptr) {
    return 0;
  }
  int journal_errno = 0;
  return journal->pMethods->xFileControl(journal, SQLITE_FCNTL_LAST_ERRNO, &journal_errno) == SQLITE_OK
             ? journal_errno
             : 0;
}

// The system's error number of the connection's last failure, for the codes
// whose failure records one (I/O errors and files that cannot be opened; for
// other codes it would be stale). SQLite takes the connection's number from
// the thread's errno after it has cleaned up, which often clears it; the
// failing file keeps its own, so that is asked next.
int sqlite_system_errno(sqlite3* db, int code) {
  if (db == nullptr) return 0;
  const int primary = code & 0xFF;
  if (primary != SQLITE_IOERR && primary != SQLITE_CANTOPEN) return 0;
  const int recorded = sqlite3_system_errno(db);
  if (recorded != 0 || primary != SQLITE_IOERR) return recorded;
  return sqlite_file_errno(db);
}

// The refusal behind a write to a read-only database: the file's own
// (a file mode, a read-only file system), else its folder's, which SQLite
// needs to write for its journal or write-ahead log; 0 when both may be
// written (the connection itself is read-only then).
int sqlite_readonly_errno(std::string_view file) {
  if (file.empty()) return 0;
  const std::string path(file);
  if (::access(path.c_str(), W_OK) != 0) return errno == ENOENT ? 0 : errno;
  return ::access(sqlite_parent_folder(path).c_str(), W_OK | X_OK) != 0 ? errno : 0;
}

// The error number of a failure with `code` on an open connection.
int sqlite_connection_errno(sqlite3* db, int code, std::string_view file) {
  return (code & 0xFF) == SQLITE_READONLY ? sqlite_readonly_errno(file) : sqlite_system_errno(db, code);
}

// The database file a connection has open ("" for a temporary or in-memory
// database).
std::string_view sqlite_main_file(sqlite3* db) {
  const char* file = sqlite3_db_filename(db, "main");
  return file != nullptr ? std::string_view(file) : std::string_view();
}

// The file named by an opening's `name`: a "file:" URI without its scheme
// and query.
std::string_view sqlite_opened_file(std::string_view name, int flags) {
  if ((flags & SQLITE_OPEN_URI) == 0 || !name.starts_with("file:")) return name;
  name.remove_prefix(5);
  return name.substr(0, name.find('?'));
}

// The cause of a failed opening that would create `file`. SQLite retries a
// read-write opening read-only, so a file it could not create in a folder
// the process may not write is reported as missing; the folder's own
// refusal is the cause then.
int sqlite_creation_errno(std::string_view name, int flags, int reported) {
  const bool uri = (flags & SQLITE_OPEN_URI) != 0 && name.starts_with("file:");
  if ((flags & SQLITE_OPEN_CREATE) == 0 || uri || reported != ENOENT) return reported;
  const std::string path(name);
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 || errno != ENOENT) return reported;
  return ::access(sqlite_parent_folder(path).c_str(), W_OK | X_OK) != 0 ? errno : reported;
}

}  // namespace

std::expected<std::unique_ptr<SqliteConnection>, SqliteError> SqliteConnection::open(const std::string& name,
                                                                                      int flags,
                                                                                      std::size_t capacity) {
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(name.c_str(), &db, flags, nullptr);
  if (rc != SQLITE_OK) {
    const int code = db != nullptr ? sqlite3_extended_errcode(db) : rc;
    const std::string_view file = sqlite_opened_file(name, flags);
    const int system_errno = (rc & 0xFF) == SQLITE_CANTOPEN
                                 ? sqlite_creation_errno(name, flags, sqlite_system_errno(db, code))
                                 : sqlite_system_errno(db, code);
    SqliteError e{rc, describe_sqlite_failure(rc, db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc), file,
                                              system_errno)};
    sqlite3_close_v2(db);
    return std::unexpected(std::move(e));
  }
  sqlite3_extended_result_codes(db, 1);
  return std::unique_ptr<SqliteConnection>(new SqliteConnection(db, capacity == 0 ? 1 : capacity));
}

SqliteConnection::~SqliteConnection() {
  for (auto& entry : lru_) sqlite3_finalize(entry.second);
  sqlite3_close_v2(db_);
}

SqliteError SqliteConnection::error(int rc) const {
  // The connection's message describes the last failure; when it names a
  // different code (the failure came from elsewhere), fall back to the
  // code's generic text.
  const int last = sqlite3_extended_errcode(db_);
  if ((last & 0xFF) == (rc & 0xFF)) {
    const std::string_view file = sqlite_main_file(db_);
    return SqliteError{last, describe_sqlite_failure(last, sqlite3_errmsg(db_), file,
                                                     sqlite_connection_errno(db_, last, file))};
  }
  return SqliteError{rc, describe_sqlite_failure(rc, sqlite3_errstr(rc), sqlite_main_file(db_), 0)};
}

std::expected<void, SqliteError> SqliteConnection::exec(const std::string& sql) {
  char* message = nullptr;
  const int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message);
  if (rc == SQLITE_OK) return {};
  const int last = sqlite3_extended_errcode(db_);
  const bool same = (last & 0xFF) == (rc & 0xFF);
  const int code = same ? last : rc;
  const std::string_view file = sqlite_main_file(db_);
  SqliteError e{code, describe_sqlite_failure(code, message != nullptr ? message : sqlite3_errstr(rc), file,
                                              same ? sqlite_connection_errno(db_, code, file) : 0)};
  sqlite3_free(message);
  return std::unexpected(std::move(e));
}

std::expected<SqliteStatement, SqliteError> SqliteConnection::prepare_cached(std::string_view sql) {
  if (auto it = cache_.find(sql); it != cache_.end()) {
    sqlite3_stmt* stmt = it->second->second;
    lru_.erase(it->second);
    cache_.erase(it);
    return SqliteStatement(this, stmt);
  }
  sqlite3_stmt* stmt = nullptr;
  const int rc = sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                                    &stmt, nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_finalize(stmt);
    return std::unexpected(error(rc));
  }
  if (stmt == nullptr) return std::unexpected(SqliteError{SQLITE_MISUSE, std::string(kEmptyStatement)});
  return SqliteStatement(this, stmt);
}

void SqliteConnection::give_back(sqlite3_stmt* stmt) {
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
  std::string text = sqlite3_sql(stmt);
  if (cache_.contains(text)) {
    // A second copy of a statement that was borrowed twice at once.
    sqlite3_finalize(stmt);
    return;
  }
  lru_.emplace_front(std::move(text), stmt);
  cache_.emplace(lru_.front().first, lru_.begin());
  while (lru_.size() > capacity_) {
    auto& oldest = lru_.back();
    cache_.erase(oldest.first);
    sqlite3_finalize(oldest.second);
    lru_.pop_back();
  }
}

bool SqliteConnection::in_transaction() const { return sqlite3_get_autocommit(db_) == 0; }

int64_t SqliteConnection::changes() const { return sqlite3_changes64(db_); }

int64_t SqliteConnection::last_insert_rowid() const { return sqlite3_last_insert_rowid(db_); }

}  // namespace platform::sql
