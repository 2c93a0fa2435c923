#include "v1/store/postgres/row_get.h"

#include <fmt/format.h>

#include <charconv>

#include "v1/store/postgres/postgres_error.h"

namespace v1::store::postgres {
namespace {

constexpr uint32_t kInt8Oid = 20;

Error column_error(std::string text) { return into_store_error(trc::ClientError{std::move(text), {}, std::nullopt}); }

}  // namespace

Result<int64_t> row_get_i64(const platform::sql::PgRow& row) {
  constexpr int kColumn = 1;
  if (row.columns() <= kColumn) return std::unexpected(column_error(fmt::format("invalid column `{}`", kColumn)));
  if (row.type(kColumn) != kInt8Oid) {
    return std::unexpected(column_error(fmt::format(
        "error deserializing column {}: cannot read a 64-bit integer from a column of type oid {}", kColumn,
        row.type(kColumn))));
  }
  const auto text = row.text(kColumn);
  if (!text) {
    return std::unexpected(
        column_error(fmt::format("error deserializing column {}: a Postgres value was `NULL`", kColumn)));
  }
  int64_t value = 0;
  const auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), value);
  if (ec != std::errc() || end != text->data() + text->size()) {
    return std::unexpected(
        column_error(fmt::format("error deserializing column {}: invalid integer text \"{}\"", kColumn, *text)));
  }
  return value;
}

}  // namespace v1::store::postgres
