// The SQLite claim pre-read (precheck.h). A database interrupted in the
// middle of a transaction keeps a hot "-journal", or an unmerged "-wal"
// with its "-shm" index; opening it for writing makes SQLite recover it,
// which changes the file. So the claim is read first, through:
//
//   -wal and -shm        plain read-only connection
//   -wal without -shm    immutable read-only connection (the log is ignored)
//   -journal, no -wal    plain read-only connection
//   neither              nothing to do
//
// and only a database that is this state directory's own, or that holds
// nothing but empty version 1 tables, is opened read-write under a moment's
// exclusive lock.
#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <system_error>

#include "platform/sql/sqlite_connection.h"
#include "platform/text/utf8.h"
#include "target_v1/error.h"
#include "target_v1/precheck/precheck.h"

namespace target_v1::precheck {
namespace {

using platform::sql::SqliteConnection;
using platform::sql::SqliteError;

enum class PrereadClaim : uint8_t { Match, Mismatch, None };

std::string preread_failure_reason(const SqliteError& error) {
  switch (error.primary()) {
    case 5:
    case 6:
      return "it is in use by another process; stop it before resuming the migration";
    case 8:
      return "it holds an interrupted transaction or a WAL that was not checkpointed, which only a read-write open "
             "can recover";
    case 26:
      return "it is not a SQLite database";
    default:
      return "it cannot be read";
  }
}

model::Error claim_read_error(const std::string& configured_path, const SqliteError& error) {
  return fatal_error(fmt::format("cannot read the claim of the SQLite v1 target {}: {} ({})", configured_path,
                                 preread_failure_reason(error), error.text));
}

bool sibling_exists(const std::filesystem::path& resolved, const char* suffix) {
  std::error_code ec;
  return std::filesystem::exists(resolved.string() + suffix, ec);
}

// "file:" and the path with '#', '%' and '?' escaped, then "?immutable=1".
std::string immutable_uri(const std::string& path) {
  std::string out = "file:";
  for (const char c : path) {
    if (c == '#') {
      out += "%23";
    } else if (c == '%') {
      out += "%25";
    } else if (c == '?') {
      out += "%3f";
    } else {
      out += c;
    }
  }
  return out + "?immutable=1";
}

std::expected<PrereadClaim, SqliteError> read_preread_claim(SqliteConnection& db, const claim::Identity& id) {
  auto count = db.prepare_cached("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?1");
  if (!count) return std::unexpected(count.error());
  if (auto b = count->bind_text(1, "u"); !b) return std::unexpected(b.error());
  auto counted = count->step();
  if (!counted) return std::unexpected(counted.error());
  if (*counted != platform::sql::SqliteStatement::Step::Row || count->column_int64(0) < 1) return PrereadClaim::None;

  auto read = db.prepare_cached(fmt::format("SELECT v FROM {} WHERE k = ?1", "u"));
  if (!read) return std::unexpected(read.error());
  const uint8_t key[] = {0x00, 0xFF};
  if (auto b = read->bind_blob(1, key); !b) return std::unexpected(b.error());
  auto row = read->step();
  if (!row) return std::unexpected(row.error());
  if (*row != platform::sql::SqliteStatement::Step::Row) return PrereadClaim::None;
  const auto value = read->column_bytes(0);
  if (value.size() == id.size() && std::equal(id.begin(), id.end(), value.begin())) return PrereadClaim::Match;
  return PrereadClaim::Mismatch;
}

std::expected<bool, SqliteError> holds_only_empty_tables(SqliteConnection& db) {
  std::vector<std::pair<std::string, std::string>> objects;
  {
    auto list = db.prepare_cached("SELECT type, name FROM sqlite_master WHERE name NOT LIKE 'sqlite\\_%' ESCAPE '\\'");
    if (!list) return std::unexpected(list.error());
    while (true) {
      auto row = list->step();
      if (!row) return std::unexpected(row.error());
      if (*row != platform::sql::SqliteStatement::Step::Row) break;
      objects.emplace_back(std::string(list->column_text(0)), std::string(list->column_text(1)));
    }
  }
  for (const auto& [type, name] : objects) {
    if (type != "table" || !allowed_table_name(name)) return false;
    auto probe = db.prepare_cached(fmt::format("SELECT EXISTS (SELECT 1 FROM \"{}\")", name));
    if (!probe) return std::unexpected(probe.error());
    auto row = probe->step();
    if (!row) return std::unexpected(row.error());
    if (*row == platform::sql::SqliteStatement::Step::Row && probe->column_int64(0) != 0) return false;
  }
  return true;
}

}  // namespace

model::Result<void> sqlite_claim_preread(const std::string& configured_path, const claim::Identity& id) {
  std::error_code ec;
  const std::filesystem::path resolved = std::filesystem::canonical(configured_path, ec);
  if (ec) return {};

  const bool wal = sibling_exists(resolved, "-wal");
  const bool shm = sibling_exists(resolved, "-shm");
  const bool journal = sibling_exists(resolved, "-journal");
  if (!wal && !journal) return {};
  const bool immutable = wal && !shm;
  if (immutable && !platform::text::is_valid_utf8(configured_path)) {
    return std::unexpected(
        fatal_error(fmt::format("the SQLite v1 target {} resolves to a non UTF-8 path", configured_path)));
  }

  bool recover = false;
  {
    auto db = immutable ? SqliteConnection::open(immutable_uri(resolved.string()),
                                                 SqliteConnection::kReadOnly | SqliteConnection::kUri |
                                                     SqliteConnection::kNoMutex)
                        : SqliteConnection::open(resolved.string(),
                                                 SqliteConnection::kReadOnly | SqliteConnection::kNoMutex);
    if (!db) return std::unexpected(claim_read_error(configured_path, db.error()));
    auto found = read_preread_claim(**db, id);
    if (!found) return std::unexpected(claim_read_error(configured_path, found.error()));
    if (*found == PrereadClaim::Match) {
      recover = true;
    } else if (immutable) {
      return std::unexpected(fatal_error(fmt::format(
          "the SQLite v1 target {} has a -wal but no -shm file, so its claim cannot be read without changing it; if "
          "this state directory created it, open it once with the sqlite3 shell to recover the WAL, then resume",
          configured_path)));
    } else if (*found == PrereadClaim::None) {
      auto empty = holds_only_empty_tables(**db);
      if (!empty) return std::unexpected(claim_read_error(configured_path, empty.error()));
      recover = *empty;
    }
  }
  if (!recover) return {};

  auto in_use = [&](const SqliteError& error) {
    return fatal_error(fmt::format(
        "the SQLite v1 target {} is in use by another process ({}); stop it before resuming the migration",
        configured_path, error.text));
  };
  auto db = SqliteConnection::open(resolved.string(), SqliteConnection::kReadWrite | SqliteConnection::kNoMutex);
  if (!db) return std::unexpected(in_use(db.error()));
  if (auto locked = (*db)->exec("PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE; COMMIT;"); !locked) {
    return std::unexpected(in_use(locked.error()));
  }
  return {};
}

}  // namespace target_v1::precheck
