// The SQL texts of the PostgreSQL back end's subspace tables, and the
// conversions between the store's bytes and the client's parameters and
// text-format columns.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sql/pg_connection.h"
#include "v1/store/backend.h"

namespace v1::store::postgres {

// The counter table (BIGINT values).
inline constexpr uint8_t kCounterTable = 'n';

// Whether the subspace has a table (every letter of the store but m and z).
bool has_table(uint8_t subspace);
// The tables without a value column.
bool is_key_only(uint8_t subspace);

// A client error as "store.postgresql-error".
Error pg_error(platform::sql::PgError error);

// Whether a read statement that failed so is run again (with less work, or
// after a wait): the server cancelled it (57014, a statement time-out), could
// not lock (55P03) or ended an idle transaction (25P03). A write retries
// these too, and serialization failures and deadlocks besides.
bool is_retryable_read_error(const platform::sql::PgError& error);

inline platform::sql::PgParam bytes_param(ByteView bytes) {
  return platform::sql::PgParam::bytes(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// A text-format array of byte strings, for a "$1::bytea[]" parameter.
std::string bytea_array(const std::vector<ByteView>& items);

// A BYTEA column (text format: "\x" and hex digits) as bytes.
Result<Bytes> column_bytes(const platform::sql::PgRow& row, int column);
// A BIGINT column as a signed 64-bit integer.
Result<int64_t> column_i64(const platform::sql::PgRow& row, int column);

// The texts of table {t}; `k` is the key column, `v` the value column.
namespace texts {
std::string get_value(uint8_t t);             // SELECT v ... WHERE k = $1
std::string get_value_for_update(uint8_t t);  // the same, FOR UPDATE
std::string exists(uint8_t t);                // SELECT 1 ... WHERE k = $1
std::string upsert_value(uint8_t t);          // key $1, value $2
std::string insert_key(uint8_t t);            // key $1, nothing when present
std::string delete_key(uint8_t t);            // key $1
std::string add_counter(uint8_t t);           // key $1, amount $2
std::string add_counter_existing(uint8_t t);  // amount $1, key $2
std::string add_counter_returning(uint8_t t); // key $1, amount $2; the new value
std::string delete_range(uint8_t t);          // $1 <= k < $2
// k (and v) with $1 <= k <= $2 in key order, at most $3 rows when `limited`.
std::string scan(uint8_t t, bool values, bool ascending, bool limited);
// The rows whose key is in the array parameter $1, in key order (the
// statement set's get_values, or get_keys without values).
std::string get_keys(uint8_t t, bool values);

}  // namespace texts

}  // namespace v1::store::postgres
