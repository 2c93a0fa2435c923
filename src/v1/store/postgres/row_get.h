// Reading the counter column of a PostgreSQL result row: the rows the
// back end's counter statements answer hold the key in column 0 and the
// 64-bit value in column 1.
#pragma once

#include <cstdint>

#include "platform/sql/pg_result.h"
#include "v1/store/store_error.h"

namespace v1::store::postgres {

// Column 1 of `row` as a signed 64-bit integer (a BIGINT column). A missing
// column, a NULL or another type fails with "store.postgresql-error".
Result<int64_t> row_get_i64(const platform::sql::PgRow& row);

}  // namespace v1::store::postgres
