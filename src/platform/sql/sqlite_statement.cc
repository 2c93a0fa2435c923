#include "platform/sql/sqlite_statement.h"

#include <sqlite3.h>

#include <utility>

#include "platform/sql/sqlite_connection.h"

namespace platform::sql {

SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept
    : owner_(std::exchange(other.owner_, nullptr)), stmt_(std::exchange(other.stmt_, nullptr)) {}

SqliteStatement& SqliteStatement::operator=(SqliteStatement&& other) noexcept {
  if (this != &other) {
    give_back();
    owner_ = std::exchange(other.owner_, nullptr);
    stmt_ = std::exchange(other.stmt_, nullptr);
  }
  return *this;
}

SqliteStatement::~SqliteStatement() { give_back(); }

void SqliteStatement::give_back() {
  if (stmt_ == nullptr) return;
  if (owner_ != nullptr) {
    owner_->give_back(stmt_);
  } else {
    sqlite3_finalize(stmt_);
  }
  stmt_ = nullptr;
  owner_ = nullptr;
}

SqliteError SqliteStatement::error(int rc) const {
  if (owner_ != nullptr) return owner_->error(rc);
  return SqliteError{rc, sqlite3_errstr(rc)};
}

std::expected<void, SqliteError> SqliteStatement::bind_blob(int index, std::span<const uint8_t> bytes) {
  const int rc = bytes.empty() ? sqlite3_bind_zeroblob64(stmt_, index, 0)
                               : sqlite3_bind_blob64(stmt_, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT);
  if (rc != SQLITE_OK) return std::unexpected(error(rc));
  return {};
}

std::expected<void, SqliteError> SqliteStatement::bind_text(int index, std::string_view text) {
  // A non-null pointer even for an empty text, so it binds as '' and not NULL.
  const char* data = text.empty() ? "" : text.data();
  const int rc = sqlite3_bind_text64(stmt_, index, data, text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  if (rc != SQLITE_OK) return std::unexpected(error(rc));
  return {};
}

std::expected<void, SqliteError> SqliteStatement::bind_int64(int index, int64_t value) {
  const int rc = sqlite3_bind_int64(stmt_, index, value);
  if (rc != SQLITE_OK) return std::unexpected(error(rc));
  return {};
}

std::expected<void, SqliteError> SqliteStatement::bind_double(int index, double value) {
  const int rc = sqlite3_bind_double(stmt_, index, value);
  if (rc != SQLITE_OK) return std::unexpected(error(rc));
  return {};
}

std::expected<void, SqliteError> SqliteStatement::bind_null(int index) {
  const int rc = sqlite3_bind_null(stmt_, index);
  if (rc != SQLITE_OK) return std::unexpected(error(rc));
  return {};
}

int SqliteStatement::parameter_count() const { return sqlite3_bind_parameter_count(stmt_); }

std::expected<SqliteStatement::Step, SqliteError> SqliteStatement::step() {
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return Step::Row;
  if (rc == SQLITE_DONE) return Step::Done;
  return std::unexpected(error(rc));
}

std::expected<void, SqliteError> SqliteStatement::run() {
  for (;;) {
    auto s = step();
    if (!s) return std::unexpected(std::move(s.error()));
    if (*s == Step::Done) return {};
  }
}

void SqliteStatement::reset() { sqlite3_reset(stmt_); }

int SqliteStatement::column_count() const { return sqlite3_column_count(stmt_); }

int SqliteStatement::data_count() const { return sqlite3_data_count(stmt_); }

SqliteStatement::Type SqliteStatement::column_type(int index) const {
  return static_cast<Type>(sqlite3_column_type(stmt_, index));
}

std::span<const uint8_t> SqliteStatement::column_bytes(int index) const {
  const auto* data = static_cast<const uint8_t*>(sqlite3_column_blob(stmt_, index));
  const int size = sqlite3_column_bytes(stmt_, index);
  if (data == nullptr || size <= 0) return {};
  return {data, static_cast<std::size_t>(size)};
}

std::string_view SqliteStatement::column_text(int index) const {
  const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, index));
  const int size = sqlite3_column_bytes(stmt_, index);
  if (data == nullptr || size <= 0) return {};
  return {data, static_cast<std::size_t>(size)};
}

int64_t SqliteStatement::column_int64(int index) const { return sqlite3_column_int64(stmt_, index); }

double SqliteStatement::column_double(int index) const { return sqlite3_column_double(stmt_, index); }

std::string SqliteStatement::column_name(int index) const {
  const char* name = sqlite3_column_name(stmt_, index);
  return name != nullptr ? name : "";
}

std::string_view SqliteStatement::sql() const {
  const char* text = sqlite3_sql(stmt_);
  return text != nullptr ? text : "";
}

std::string_view type_name(SqliteStatement::Type type) {
  switch (type) {
    case SqliteStatement::Type::Integer: return "Integer";
    case SqliteStatement::Type::Float: return "Real";
    case SqliteStatement::Type::Text: return "Text";
    case SqliteStatement::Type::Blob: return "Blob";
    case SqliteStatement::Type::Null: return "Null";
  }
  return "Unknown";
}

}  // namespace platform::sql
