#include "state/sqlite/statement.h"

#include <fmt/format.h>

#include "platform/text/utf8.h"
#include "state/sqlite/connection_core.h"

namespace state::sqlite {
namespace {

std::string_view type_name(int type) {
  switch (type) {
    case SQLITE_NULL:
      return "Null";
    case SQLITE_INTEGER:
      return "Integer";
    case SQLITE_FLOAT:
      return "Real";
    case SQLITE_TEXT:
      return "Text";
    default:
      return "Blob";
  }
}

}  // namespace

Statement::Statement(sqlite3_stmt* stmt, ConnectionCore* owner, std::string sql)
    : stmt_(stmt), owner_(owner), sql_(std::move(sql)) {}

Statement::Statement(Statement&& other) noexcept
    : stmt_(std::exchange(other.stmt_, nullptr)), owner_(other.owner_), sql_(std::move(other.sql_)) {}

Statement::~Statement() {
  if (stmt_ == nullptr) return;
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
  owner_->give_back(std::move(sql_), stmt_);
}

Result<void> Statement::bind(int index, const Param& param) {
  int rc = SQLITE_OK;
  if (std::holds_alternative<std::nullptr_t>(param)) {
    rc = sqlite3_bind_null(stmt_, index);
  } else if (auto* i = std::get_if<int64_t>(&param)) {
    rc = sqlite3_bind_int64(stmt_, index, *i);
  } else if (auto* t = std::get_if<std::string_view>(&param)) {
    rc = sqlite3_bind_text64(stmt_, index, t->data(), t->size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  } else {
    const auto& b = std::get<Blob>(param).bytes;
    static const uint8_t kEmpty = 0;
    rc = sqlite3_bind_blob64(stmt_, index, b.empty() ? &kEmpty : b.data(), b.size(), SQLITE_TRANSIENT);
  }
  if (rc != SQLITE_OK) return std::unexpected(owner_->error());
  return {};
}

Result<void> Statement::bind_all(std::initializer_list<Param> params) {
  int index = 1;
  for (const auto& p : params) {
    TW_STATE_CHECK(bind(index, p));
    ++index;
  }
  return {};
}

Result<bool> Statement::step() {
  int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  StateError error = owner_->error();
  sqlite3_reset(stmt_);
  return std::unexpected(std::move(error));
}

Result<void> Statement::run() {
  while (true) {
    TW_STATE_TRY(bool row, step());
    if (!row) return {};
  }
}

void Statement::reset() { sqlite3_reset(stmt_); }

Result<void> Statement::check_index(int i) const {
  if (i < 0 || i >= sqlite3_column_count(stmt_)) {
    return std::unexpected(StateError::sqlite(fmt::format("invalid column index: {}", i)));
  }
  return {};
}

StateError Statement::type_error(int i) const {
  const char* name = sqlite3_column_name(stmt_, i);
  return StateError::sqlite(fmt::format("invalid column type {} at index: {}, name: {}",
                                        type_name(sqlite3_column_type(stmt_, i)), i, name ? name : ""));
}

StateError Statement::range_error(int i, int64_t v) const {
  const char* name = sqlite3_column_name(stmt_, i);
  return StateError::sqlite(fmt::format("integer value {} out of range at index: {}, name: {}", v, i, name ? name : ""));
}

StateError Statement::conversion_error(int i, std::string_view message) const {
  return StateError::sqlite(fmt::format("conversion error from type {} at index: {}, {}",
                                        type_name(sqlite3_column_type(stmt_, i)), i, message));
}

Result<int64_t> Statement::column_int64(int i) const {
  TW_STATE_CHECK(check_index(i));
  if (sqlite3_column_type(stmt_, i) != SQLITE_INTEGER) return std::unexpected(type_error(i));
  return sqlite3_column_int64(stmt_, i);
}

Result<std::optional<int64_t>> Statement::column_opt_int64(int i) const {
  TW_STATE_CHECK(check_index(i));
  if (sqlite3_column_type(stmt_, i) == SQLITE_NULL) return std::optional<int64_t>{};
  TW_STATE_TRY(int64_t v, column_int64(i));
  return std::optional<int64_t>(v);
}

Result<int64_t> Statement::column_int_in(int i, int64_t lo, int64_t hi) const {
  TW_STATE_TRY(int64_t v, column_int64(i));
  if (v < lo || v > hi) return std::unexpected(range_error(i, v));
  return v;
}

Result<std::optional<int64_t>> Statement::column_opt_int_in(int i, int64_t lo, int64_t hi) const {
  TW_STATE_TRY(std::optional<int64_t> v, column_opt_int64(i));
  if (v && (*v < lo || *v > hi)) return std::unexpected(range_error(i, *v));
  return v;
}

Result<std::string> Statement::column_text(int i) const {
  TW_STATE_CHECK(check_index(i));
  if (sqlite3_column_type(stmt_, i) != SQLITE_TEXT) return std::unexpected(type_error(i));
  const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i));
  std::string text(p != nullptr ? p : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt_, i)));
  if (!platform::text::is_valid_utf8(text)) return std::unexpected(conversion_error(i, "invalid UTF-8"));
  return text;
}

Result<std::optional<std::string>> Statement::column_opt_text(int i) const {
  TW_STATE_CHECK(check_index(i));
  if (sqlite3_column_type(stmt_, i) == SQLITE_NULL) return std::optional<std::string>{};
  TW_STATE_TRY(std::string v, column_text(i));
  return std::optional<std::string>(std::move(v));
}

Result<std::vector<uint8_t>> Statement::column_blob(int i) const {
  TW_STATE_CHECK(check_index(i));
  if (sqlite3_column_type(stmt_, i) != SQLITE_BLOB) return std::unexpected(type_error(i));
  const auto* p = static_cast<const uint8_t*>(sqlite3_column_blob(stmt_, i));
  auto n = static_cast<std::size_t>(sqlite3_column_bytes(stmt_, i));
  return std::vector<uint8_t>(p, p + (p != nullptr ? n : 0));
}

Result<std::optional<std::vector<uint8_t>>> Statement::column_opt_blob(int i) const {
  TW_STATE_CHECK(check_index(i));
  if (sqlite3_column_type(stmt_, i) == SQLITE_NULL) return std::optional<std::vector<uint8_t>>{};
  TW_STATE_TRY(std::vector<uint8_t> v, column_blob(i));
  return std::optional<std::vector<uint8_t>>(std::move(v));
}

}  // namespace state::sqlite
