// The lookup query: one SQL statement with typed arguments on a pooled
// connection, every row returned as a list of typed values, one per result
// column.
#include <fmt/format.h>

#include "platform/text/utf8.h"
#include "v1/store/sqlite/errors.h"
#include "v1/store/sqlite/sqlite_store.h"

namespace v1::store::sqlite {
namespace {

using platform::sql::SqliteStatement;

std::expected<void, platform::sql::SqliteError> bind_value(SqliteStatement& stmt, int index, const Value& value) {
  switch (value.index()) {
    case 0: return stmt.bind_int64(index, std::get<0>(value));
    case 1: return stmt.bind_int64(index, std::get<1>(value) ? 1 : 0);
    case 2: return stmt.bind_double(index, std::get<2>(value));
    case 3: return stmt.bind_text(index, std::get<3>(value));
    case 4: return stmt.bind_blob(index, std::get<4>(value));
    default: return stmt.bind_null(index);
  }
}

Value column(const SqliteStatement& stmt, int index) {
  if (index >= stmt.data_count()) return std::monostate{};
  switch (stmt.column_type(index)) {
    case SqliteStatement::Type::Integer: return stmt.column_int64(index);
    case SqliteStatement::Type::Float: return stmt.column_double(index);
    case SqliteStatement::Type::Text: return platform::text::lossy_utf8(stmt.column_text(index));
    case SqliteStatement::Type::Blob: {
      const ByteView b = stmt.column_bytes(index);
      return Bytes(b.begin(), b.end());
    }
    case SqliteStatement::Type::Null: break;
  }
  return std::monostate{};
}

}  // namespace

Result<Rows> SqliteStore::query(std::string_view sql, std::vector<Value> params) {
  auto held = permit(blocking_permits_);
  if (!held) return std::unexpected(std::move(held.error()));
  auto c = connection();
  if (!c) return std::unexpected(std::move(c.error()));
  auto stmt = (*c)->prepare_cached(sql);
  if (!stmt) return std::unexpected(sqlite_error(stmt.error()));
  const int needed = stmt->parameter_count();
  const int got = static_cast<int>(params.size());
  if (got != needed) {
    return std::unexpected(sqlite_error(fmt::format("Wrong number of parameters passed to query. Got {}, needed {}",
                                                    got < needed ? got : needed + 1, needed)));
  }
  for (int i = 0; i < got; ++i) {
    if (auto b = bind_value(*stmt, i + 1, params[static_cast<std::size_t>(i)]); !b) {
      return std::unexpected(sqlite_error(b.error()));
    }
  }
  const int columns = stmt->column_count();
  Rows rows;
  for (;;) {
    auto step = stmt->step();
    if (!step) return std::unexpected(sqlite_error(step.error()));
    if (*step == SqliteStatement::Step::Done) break;
    Row row;
    row.reserve(static_cast<std::size_t>(columns));
    for (int i = 0; i < columns; ++i) row.push_back(column(*stmt, i));
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace v1::store::sqlite
