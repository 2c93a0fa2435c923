#include "state/sqlite/statement.h"

#include <fmt/format.h>

#include "platform/text/utf8.h"

namespace state::sqlite {
namespace {

using platform::sql::SqliteStatement;
using Type = SqliteStatement::Type;

StateError sqlite_error(platform::sql::SqliteError e) { return StateError::sqlite(std::move(e.text)); }

}  // namespace

Result<void> Statement::bind(int index, const Param& param) {
  std::expected<void, platform::sql::SqliteError> r;
  if (std::holds_alternative<std::nullptr_t>(param)) {
    r = stmt_.bind_null(index);
  } else if (auto* i = std::get_if<int64_t>(&param)) {
    r = stmt_.bind_int64(index, *i);
  } else if (auto* t = std::get_if<std::string_view>(&param)) {
    // A text without storage (a default string_view) binds as NULL, as
    // SQLite's text binding does for a null pointer.
    r = t->data() == nullptr ? stmt_.bind_null(index) : stmt_.bind_text(index, *t);
  } else {
    r = stmt_.bind_blob(index, std::get<Blob>(param).bytes);
  }
  if (!r) return std::unexpected(sqlite_error(std::move(r.error())));
  return {};
}

Result<void> Statement::bind_all(std::initializer_list<Param> params) {
  int index = 1;
  for (const auto& p : params) {
    TW_CHECK(bind(index, p));
    ++index;
  }
  return {};
}

Result<bool> Statement::step() {
  auto r = stmt_.step();
  if (r) return *r == SqliteStatement::Step::Row;
  StateError error = sqlite_error(std::move(r.error()));
  stmt_.reset();
  return std::unexpected(std::move(error));
}

Result<void> Statement::run() {
  while (true) {
    TW_TRY(bool row, step());
    if (!row) return {};
  }
}

Result<void> Statement::check_index(int i) const {
  if (i < 0 || i >= stmt_.column_count()) {
    return std::unexpected(StateError::sqlite(fmt::format("invalid column index: {}", i)));
  }
  return {};
}

StateError Statement::type_error(int i) const {
  return StateError::sqlite(fmt::format("invalid column type {} at index: {}, name: {}",
                                        platform::sql::type_name(stmt_.column_type(i)), i, stmt_.column_name(i)));
}

StateError Statement::range_error(int i, int64_t v) const {
  return StateError::sqlite(
      fmt::format("integer value {} out of range at index: {}, name: {}", v, i, stmt_.column_name(i)));
}

StateError Statement::conversion_error(int i, std::string_view message) const {
  return StateError::sqlite(fmt::format("conversion error from type {} at index: {}, {}",
                                        platform::sql::type_name(stmt_.column_type(i)), i, message));
}

Result<int64_t> Statement::column_int64(int i) const {
  TW_CHECK(check_index(i));
  if (stmt_.column_type(i) != Type::Integer) return std::unexpected(type_error(i));
  return stmt_.column_int64(i);
}

Result<std::optional<int64_t>> Statement::column_opt_int64(int i) const {
  TW_CHECK(check_index(i));
  if (stmt_.column_type(i) == Type::Null) return std::optional<int64_t>{};
  TW_TRY(int64_t v, column_int64(i));
  return std::optional<int64_t>(v);
}

Result<int64_t> Statement::column_int_in(int i, int64_t lo, int64_t hi) const {
  TW_TRY(int64_t v, column_int64(i));
  if (v < lo || v > hi) return std::unexpected(range_error(i, v));
  return v;
}

Result<std::optional<int64_t>> Statement::column_opt_int_in(int i, int64_t lo, int64_t hi) const {
  TW_TRY(std::optional<int64_t> v, column_opt_int64(i));
  if (v && (*v < lo || *v > hi)) return std::unexpected(range_error(i, *v));
  return v;
}

Result<std::string> Statement::column_text(int i) const {
  TW_CHECK(check_index(i));
  if (stmt_.column_type(i) != Type::Text) return std::unexpected(type_error(i));
  std::string text(stmt_.column_text(i));
  if (!platform::text::is_valid_utf8(text)) return std::unexpected(conversion_error(i, "invalid UTF-8"));
  return text;
}

Result<std::optional<std::string>> Statement::column_opt_text(int i) const {
  TW_CHECK(check_index(i));
  if (stmt_.column_type(i) == Type::Null) return std::optional<std::string>{};
  TW_TRY(std::string v, column_text(i));
  return std::optional<std::string>(std::move(v));
}

Result<std::vector<uint8_t>> Statement::column_blob(int i) const {
  TW_CHECK(check_index(i));
  if (stmt_.column_type(i) != Type::Blob) return std::unexpected(type_error(i));
  const std::span<const uint8_t> bytes = stmt_.column_bytes(i);
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

Result<std::optional<std::vector<uint8_t>>> Statement::column_opt_blob(int i) const {
  TW_CHECK(check_index(i));
  if (stmt_.column_type(i) == Type::Null) return std::optional<std::vector<uint8_t>>{};
  TW_TRY(std::vector<uint8_t> v, column_blob(i));
  return std::optional<std::vector<uint8_t>>(std::move(v));
}

}  // namespace state::sqlite
