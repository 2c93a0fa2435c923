// SqliteStatement: a prepared statement borrowed from a connection's
// statement cache (sqlite_connection.h). Binding, stepping and column
// access; when the handle goes away the statement is reset, its bindings
// are cleared and it goes back to the cache.
//
// Every bind copies its bytes (SQLITE_TRANSIENT). An empty byte string binds
// as a zero-length BLOB and an empty text as empty TEXT, never as NULL.
//
// REQUIRES: used by one thread at a time, and not after its connection.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>

#include "platform/sql/sqlite_error.h"

struct sqlite3_stmt;

namespace platform::sql {

class SqliteConnection;

class SqliteStatement {
 public:
  enum class Step { Row, Done };
  // Storage classes of a column value (SQLite's numbering).
  enum class Type { Integer = 1, Float = 2, Text = 3, Blob = 4, Null = 5 };

  SqliteStatement() = default;
  SqliteStatement(SqliteStatement&& other) noexcept;
  SqliteStatement& operator=(SqliteStatement&& other) noexcept;
  SqliteStatement(const SqliteStatement&) = delete;
  SqliteStatement& operator=(const SqliteStatement&) = delete;
  ~SqliteStatement();

  // Parameters are numbered from 1.
  std::expected<void, SqliteError> bind_blob(int index, std::span<const uint8_t> bytes);
  std::expected<void, SqliteError> bind_text(int index, std::string_view text);
  std::expected<void, SqliteError> bind_int64(int index, int64_t value);
  std::expected<void, SqliteError> bind_double(int index, double value);
  std::expected<void, SqliteError> bind_null(int index);
  int parameter_count() const;

  // One step: a row, or the statement is done.
  std::expected<Step, SqliteError> step();
  // Steps until done, reading nothing back.
  std::expected<void, SqliteError> run();
  // Resets the statement (keeping its bindings); the result of the reset is
  // ignored, as the step that failed already reported it.
  void reset();

  // Columns are numbered from 0. `column_count` is fixed by the prepared
  // statement; `data_count` is the number of values of the current row.
  int column_count() const;
  int data_count() const;
  Type column_type(int index) const;
  std::span<const uint8_t> column_bytes(int index) const;
  std::string_view column_text(int index) const;
  int64_t column_int64(int index) const;
  double column_double(int index) const;
  std::string column_name(int index) const;

  // The statement's text as prepared.
  std::string_view sql() const;

 private:
  friend class SqliteConnection;
  SqliteStatement(SqliteConnection* owner, sqlite3_stmt* stmt) : owner_(owner), stmt_(stmt) {}
  SqliteError error(int rc) const;
  void give_back();

  SqliteConnection* owner_ = nullptr;
  sqlite3_stmt* stmt_ = nullptr;
};

// The name SQLite uses for a storage class ("Integer", "Real", "Text",
// "Blob", "Null").
std::string_view type_name(SqliteStatement::Type type);

}  // namespace platform::sql
