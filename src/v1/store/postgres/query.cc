// The lookup query: one SQL statement with typed arguments on a pooled
// session, every row returned as a list of typed values, one per result
// column, chosen by the column's type: integers, booleans, floating-point
// numbers and byte strings as such, NULL as none, every other type as its
// text.
#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <string>

#include "v1/store/postgres/postgres_store.h"
#include "v1/store/postgres/sql.h"

namespace v1::store::postgres {
namespace {

using platform::sql::PgParam;
using platform::sql::PgRow;

// The type oids of the server's built-in types read apart from text.
enum ColumnType : uint32_t {
  kBoolType = 16,
  kByteaType = 17,
  kInt8Type = 20,
  kInt2Type = 21,
  kInt4Type = 23,
  kOidType = 26,
  kFloat4Type = 700,
  kFloat8Type = 701,
};

// The text form of a parameter; the server converts it to the type the
// statement gives the placeholder. Bytes go in binary form.
std::string parameter_text(const Value& value) {
  switch (value.index()) {
    case 0: return std::to_string(std::get<0>(value));
    case 1: return std::get<1>(value) ? "true" : "false";
    case 2: {
      const double d = std::get<2>(value);
      if (std::isnan(d)) return "NaN";
      if (std::isinf(d)) return d > 0 ? "Infinity" : "-Infinity";
      return fmt::format("{}", d);  // the shortest text that reads back the same
    }
    case 3: return std::get<3>(value);
    default: return {};
  }
}

Error unreadable_column(int column, std::string_view what) {
  return pg_error({fmt::format("error deserializing column {}: {}", column, what), std::nullopt});
}

Result<Value> column_value(const PgRow& row, int column) {
  const auto text = row.text(column);
  if (!text) return Value(std::monostate{});
  switch (row.type(column)) {
    case kInt2Type:
    case kInt4Type:
    case kInt8Type:
    case kOidType: {
      int64_t n = 0;
      const auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), n);
      if (ec != std::errc() || end != text->data() + text->size()) return std::unexpected(unreadable_column(column, "invalid integer text"));
      return Value(n);
    }
    case kBoolType: return Value(*text == "t");
    case kFloat4Type:
    case kFloat8Type: {
      if (*text == "NaN") return Value(std::nan(""));
      if (*text == "Infinity") return Value(HUGE_VAL);
      if (*text == "-Infinity") return Value(-HUGE_VAL);
      double d = 0;
      const auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), d);
      if (ec != std::errc() || end != text->data() + text->size()) return std::unexpected(unreadable_column(column, "invalid number text"));
      return Value(d);
    }
    case kByteaType: {
      auto bytes = column_bytes(row, column);
      if (!bytes) return std::unexpected(std::move(bytes.error()));
      return Value(std::move(*bytes));
    }
    default: return Value(std::string(*text));
  }
}

}  // namespace

Result<Rows> PostgresStore::query(std::string_view sql, std::vector<Value> params) {
  std::vector<std::string> texts;
  texts.reserve(params.size());
  for (const Value& v : params) texts.push_back(parameter_text(v));
  std::vector<PgParam> bound;
  bound.reserve(params.size());
  for (std::size_t i = 0; i < params.size(); ++i) {
    if (const auto* bytes = std::get_if<Bytes>(&params[i])) {
      bound.push_back(bytes_param(*bytes));
    } else if (std::holds_alternative<std::monostate>(params[i])) {
      bound.push_back(PgParam{{}, false, true});
    } else {
      bound.push_back(PgParam::text(texts[i]));
    }
  }
  auto c = connection();
  if (!c) return std::unexpected(std::move(c.error()));
  auto r = (*c)->exec(sql, bound);
  if (!r) return std::unexpected(pg_error(std::move(r.error())));
  Rows rows;
  rows.reserve(static_cast<std::size_t>(r->rows()));
  for (int i = 0; i < r->rows(); ++i) {
    const PgRow row = r->row(i);
    Row out;
    out.reserve(static_cast<std::size_t>(row.columns()));
    for (int column = 0; column < row.columns(); ++column) {
      auto value = column_value(row, column);
      if (!value) return std::unexpected(std::move(value.error()));
      out.push_back(std::move(*value));
    }
    rows.push_back(std::move(out));
  }
  return rows;
}

}  // namespace v1::store::postgres
