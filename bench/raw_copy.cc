// The raw key/value copy of an SQLite store.
#include "bench/raw_copy.h"

#include <sqlite3.h>

#include <fmt/format.h>
#include <memory>
#include <vector>

namespace bench {
namespace {

namespace fs = std::filesystem;

struct RawDbClose {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct RawStmtFinalize {
  void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using RawDb = std::unique_ptr<sqlite3, RawDbClose>;
using RawStmt = std::unique_ptr<sqlite3_stmt, RawStmtFinalize>;

std::string raw_error(sqlite3* db, const fs::path& file, std::string_view step) {
  return fmt::format("raw copy: {} ({}): {}", step, file.string(), sqlite3_errmsg(db));
}

std::expected<RawDb, std::string> raw_open(const fs::path& file, int flags) {
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(file.c_str(), &db, flags, nullptr);
  RawDb owned(db);
  if (rc != SQLITE_OK) return std::unexpected(raw_error(db, file, "open"));
  return owned;
}

std::expected<RawStmt, std::string> raw_prepare(sqlite3* db, const fs::path& file, const std::string& sql) {
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) {
    return std::unexpected(raw_error(db, file, fmt::format("prepare \"{}\"", sql)));
  }
  return RawStmt(s);
}

std::expected<void, std::string> raw_exec(sqlite3* db, const fs::path& file, const std::string& sql) {
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
    return std::unexpected(raw_error(db, file, fmt::format("\"{}\"", sql)));
  }
  return {};
}

std::string raw_quoted(const std::string& name) {
  std::string out = "\"";
  for (char c : name) {
    out += c;
    if (c == '"') out += '"';
  }
  return out + "\"";
}

struct RawSchemaRow {
  std::string type;
  std::string name;
  std::string sql;
};

}  // namespace

std::expected<RawCopyCounts, std::string> raw_copy(const fs::path& from, const fs::path& to, uint64_t batch_rows) {
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
    if (fs::exists(to.string() + suffix)) {
      return std::unexpected(fmt::format("raw copy: {}{} exists already", to.string(), suffix));
    }
  }
  auto src = raw_open(from, SQLITE_OPEN_READONLY);
  if (!src) return std::unexpected(src.error());
  auto dst = raw_open(to, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  if (!dst) return std::unexpected(dst.error());
  sqlite3* in = src->get();
  sqlite3* out = dst->get();
  if (auto r = raw_exec(out, to, "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL; PRAGMA temp_store = memory");
      !r) {
    return std::unexpected(r.error());
  }

  std::vector<RawSchemaRow> schema;
  {
    auto list = raw_prepare(in, from,
                            "SELECT type, name, sql FROM sqlite_schema WHERE sql IS NOT NULL AND name NOT LIKE "
                            "'sqlite_%' ORDER BY type = 'index', rowid");
    if (!list) return std::unexpected(list.error());
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(list->get())) == SQLITE_ROW) {
      auto text = [&](int i) { return std::string(reinterpret_cast<const char*>(sqlite3_column_text(list->get(), i))); };
      schema.push_back({text(0), text(1), text(2)});
    }
    if (rc != SQLITE_DONE) return std::unexpected(raw_error(in, from, "read the schema"));
  }

  RawCopyCounts counts;
  for (const auto& row : schema) {
    if (row.type != "table") continue;
    if (auto r = raw_exec(out, to, row.sql); !r) return std::unexpected(r.error());
  }
  if (auto r = raw_exec(out, to, "BEGIN"); !r) return std::unexpected(r.error());
  uint64_t in_transaction = 0;
  for (const auto& row : schema) {
    if (row.type != "table") continue;
    ++counts.tables;
    auto read = raw_prepare(in, from, fmt::format("SELECT * FROM {}", raw_quoted(row.name)));
    if (!read) return std::unexpected(read.error());
    const int columns = sqlite3_column_count(read->get());
    std::string marks;
    for (int i = 0; i < columns; ++i) marks += i == 0 ? "?" : ", ?";
    auto write = raw_prepare(out, to, fmt::format("INSERT INTO {} VALUES ({})", raw_quoted(row.name), marks));
    if (!write) return std::unexpected(write.error());
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(read->get())) == SQLITE_ROW) {
      for (int i = 0; i < columns; ++i) {
        sqlite3_value* v = sqlite3_column_value(read->get(), i);
        const int type = sqlite3_value_type(v);
        counts.bytes += type == SQLITE_TEXT || type == SQLITE_BLOB ? static_cast<uint64_t>(sqlite3_value_bytes(v))
                        : type == SQLITE_NULL                      ? 0
                                                                   : 8;
        sqlite3_bind_value(write->get(), i + 1, v);
      }
      if (sqlite3_step(write->get()) != SQLITE_DONE) {
        return std::unexpected(raw_error(out, to, fmt::format("insert into {}", row.name)));
      }
      sqlite3_reset(write->get());
      ++counts.rows;
      if (++in_transaction >= batch_rows) {
        if (auto r = raw_exec(out, to, "COMMIT; BEGIN"); !r) return std::unexpected(r.error());
        ++counts.transactions;
        in_transaction = 0;
      }
    }
    if (rc != SQLITE_DONE) return std::unexpected(raw_error(in, from, fmt::format("read {}", row.name)));
  }
  for (const auto& row : schema) {
    if (row.type == "table") continue;
    if (auto r = raw_exec(out, to, row.sql); !r) return std::unexpected(r.error());
  }
  if (auto r = raw_exec(out, to, "COMMIT"); !r) return std::unexpected(r.error());
  ++counts.transactions;
  return counts;
}

}  // namespace bench
