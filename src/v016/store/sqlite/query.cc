// The lookup query: one caller-written SQL statement with typed arguments,
// in autocommit mode, every row returned as typed values chosen by each
// value's storage class.
#include <fmt/format.h>

#include "platform/sql/sqlite_statement.h"
#include "platform/text/utf8.h"
#include "v016/store/sqlite/errors.h"
#include "v016/store/sqlite/sqlite_store.h"

namespace v016::store::sqlite {
namespace {

using platform::sql::SqliteStatement;

std::expected<void, platform::sql::SqliteError> bind_value(SqliteStatement& stmt, int index, const LookupValue& value) {
  switch (value.index()) {
    case 0:
      return stmt.bind_int64(index, std::get<0>(value));
    case 1:
      return stmt.bind_int64(index, std::get<1>(value) ? 1 : 0);
    case 2:
      return stmt.bind_double(index, std::get<2>(value));
    case 3:
      return stmt.bind_text(index, std::get<3>(value));
    case 4:
      return stmt.bind_blob(index, std::get<4>(value));
    default:
      return stmt.bind_null(index);
  }
}

LookupValue column(const SqliteStatement& stmt, int index) {
  switch (stmt.column_type(index)) {
    case SqliteStatement::Type::Integer:
      return stmt.column_int64(index);
    case SqliteStatement::Type::Float:
      return stmt.column_double(index);
    case SqliteStatement::Type::Text:
      return platform::text::lossy_utf8(stmt.column_text(index));
    case SqliteStatement::Type::Blob: {
      const ByteView b = stmt.column_bytes(index);
      return Bytes(b.begin(), b.end());
    }
    case SqliteStatement::Type::Null:
      break;
  }
  return std::monostate{};
}

}  // namespace

Result<LookupRows> SqliteStore::query(std::string_view statement, std::span<const LookupValue> params) {
  return run_on_pool([&]() -> Result<LookupRows> {
    auto c = connection();
    if (!c) return std::unexpected(std::move(c.error()));
    auto stmt = (*c)->prepare_cached(statement);
    if (!stmt) return std::unexpected(sqlite_error(stmt.error()));
    const int needed = stmt->parameter_count();
    const int given = static_cast<int>(params.size());
    if (given != needed) {
      return std::unexpected(
          sqlite_error(fmt::format("Wrong number of parameters passed to query. Got {}, needed {}", given, needed)));
    }
    for (int i = 0; i < given; ++i) {
      if (auto b = bind_value(*stmt, i + 1, params[static_cast<std::size_t>(i)]); !b) {
        return std::unexpected(sqlite_error(b.error()));
      }
    }
    const int columns = stmt->column_count();
    LookupRows rows;
    for (;;) {
      auto step = stmt->step();
      if (!step) return std::unexpected(sqlite_error(step.error()));
      if (*step == SqliteStatement::Step::Done) break;
      LookupRow row;
      row.reserve(static_cast<std::size_t>(columns));
      for (int i = 0; i < columns; ++i) row.push_back(column(*stmt, i));
      rows.push_back(std::move(row));
    }
    return rows;
  });
}

}  // namespace v016::store::sqlite
