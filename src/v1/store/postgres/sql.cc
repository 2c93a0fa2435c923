#include "v1/store/postgres/sql.h"

#include <fmt/format.h>

#include <charconv>

#include "v1/store/postgres/client_error.h"
#include "v1/store/postgres/postgres_error.h"

namespace v1::store::postgres {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

Error decode_error(std::string text) { return pg_error(platform::sql::PgError{std::move(text), std::nullopt}); }

std::string with_table(std::string_view format, uint8_t t) {
  return fmt::format(fmt::runtime(format), fmt::arg("table", static_cast<char>(t)));
}

}  // namespace

bool has_table(uint8_t subspace) {
  return subspace != 'm' && subspace != 'z' && subspace >= 'a' && subspace <= 'y';
}

bool is_key_only(uint8_t subspace) { return subspace == 'b' || subspace == 'i'; }

Error pg_error(platform::sql::PgError error) { return into_store_error(into_client_error(std::move(error))); }

bool is_retryable_read_error(const platform::sql::PgError& error) {
  if (!error.server) return false;
  const std::string& code = error.server->code;
  return code == "25P03" || code == "55P03" || code == "57014";
}

std::string bytea_array(const std::vector<ByteView>& items) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "{";
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += ',';
    // An element "\\x..." reads as the bytea text \x... .
    out += "\"\\\\x";
    for (uint8_t b : items[i]) {
      out += kHex[b >> 4];
      out += kHex[b & 15];
    }
    out += '"';
  }
  out += '}';
  return out;
}

Result<Bytes> column_bytes(const platform::sql::PgRow& row, int column) {
  if (row.columns() <= column) return std::unexpected(decode_error(fmt::format("invalid column `{}`", column)));
  const auto text = row.text(column);
  if (!text) {
    return std::unexpected(
        decode_error(fmt::format("error deserializing column {}: a Postgres value was `NULL`", column)));
  }
  const auto bad = [&] {
    return std::unexpected(decode_error(fmt::format("error deserializing column {}: not a byte string", column)));
  };
  if (text->size() < 2 || (*text)[0] != '\\' || (*text)[1] != 'x' || text->size() % 2 != 0) return bad();
  Bytes out;
  out.reserve((text->size() - 2) / 2);
  for (std::size_t i = 2; i < text->size(); i += 2) {
    const int hi = hex_value((*text)[i]);
    const int lo = hex_value((*text)[i + 1]);
    if (hi < 0 || lo < 0) return bad();
    out.push_back(static_cast<uint8_t>(hi * 16 + lo));
  }
  return out;
}

Result<int64_t> column_i64(const platform::sql::PgRow& row, int column) {
  constexpr uint32_t kInt8Oid = 20;
  if (row.columns() <= column) return std::unexpected(decode_error(fmt::format("invalid column `{}`", column)));
  if (row.type(column) != kInt8Oid) {
    return std::unexpected(decode_error(fmt::format(
        "error deserializing column {}: cannot read a 64-bit integer from a column of type oid {}", column,
        row.type(column))));
  }
  const auto text = row.text(column);
  if (!text) {
    return std::unexpected(
        decode_error(fmt::format("error deserializing column {}: a Postgres value was `NULL`", column)));
  }
  int64_t value = 0;
  const auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), value);
  if (ec != std::errc() || end != text->data() + text->size()) {
    return std::unexpected(
        decode_error(fmt::format("error deserializing column {}: invalid integer text \"{}\"", column, *text)));
  }
  return value;
}

namespace texts {
std::string get_value(uint8_t t) { return with_table("SELECT v FROM {table} WHERE k = $1", t); }
std::string get_value_for_update(uint8_t t) { return with_table("SELECT v FROM {table} WHERE k = $1 FOR UPDATE", t); }
std::string exists(uint8_t t) { return with_table("SELECT 1 FROM {table} WHERE k = $1", t); }
std::string upsert_value(uint8_t t) {
  return with_table("INSERT INTO {table} (k, v) VALUES ($1, $2) ON CONFLICT (k) DO UPDATE SET v = EXCLUDED.v", t);
}
std::string insert_key(uint8_t t) {
  return with_table("INSERT INTO {table} (k) VALUES ($1) ON CONFLICT (k) DO NOTHING", t);
}
std::string delete_key(uint8_t t) { return with_table("DELETE FROM {table} WHERE k = $1", t); }
// Counters saturate at the ends of the 64-bit range, as on every back end:
// the sum is taken in NUMERIC and clamped before it is stored.
#define TW_SATURATED(sum) \
  "LEAST(GREATEST(" sum ", -9223372036854775808), 9223372036854775807)::BIGINT"
std::string add_counter(uint8_t t) {
  return with_table("INSERT INTO {table} (k, v) VALUES ($1, $2) ON CONFLICT (k) DO UPDATE SET v = " TW_SATURATED(
                        "{table}.v::NUMERIC + EXCLUDED.v"),
                    t);
}
std::string add_counter_existing(uint8_t t) {
  return with_table("UPDATE {table} SET v = " TW_SATURATED("v::NUMERIC + $1::BIGINT") " WHERE k = $2", t);
}
std::string add_counter_returning(uint8_t t) {
  return with_table("INSERT INTO {table} (k, v) VALUES ($1, $2) ON CONFLICT (k) DO UPDATE SET v = " TW_SATURATED(
                        "{table}.v::NUMERIC + EXCLUDED.v") " RETURNING v",
                    t);
}
#undef TW_SATURATED
std::string delete_range(uint8_t t) { return with_table("DELETE FROM {table} WHERE k >= $1 AND k < $2", t); }
std::string scan(uint8_t t, bool values, bool ascending, bool limited) {
  return fmt::format("SELECT {} FROM {} WHERE k >= $1 AND k <= $2 ORDER BY k {}{}", values ? "k, v" : "k",
                     static_cast<char>(t), ascending ? "ASC" : "DESC", limited ? " LIMIT $3" : "");
}
std::string get_keys(uint8_t t, bool values) {
  return fmt::format("SELECT {} FROM {} WHERE k = ANY(((SELECT $1::bytea[]))::bytea[]) ORDER BY k",
                     values ? "k, v" : "k", static_cast<char>(t));
}
}  // namespace texts

}  // namespace v1::store::postgres
