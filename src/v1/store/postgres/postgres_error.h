// Failures of the PostgreSQL client and of its connection pool as store
// errors: "store.postgresql-error" with, in this order,
//
//   reason   the client's (or pool's) display text
//   code     the server's SQLSTATE
//   details  the server's DETAIL, if sent
//   causedBy the server's HINT, if sent
// the last three only when the server reported the error.
//
// The operation that called the conversion appends its own pairs after
// these, so a server error can carry two `causedBy` pairs.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "v1/store/store_error.h"
#include "v1/trc/client_error.h"

namespace v1::store::postgres {

Error into_store_error(trc::ClientError error);
// Nothing for no error.
std::optional<Error> into_store_error(std::optional<trc::ClientError> error);

// Why no pooled connection was handed out: the client's own error (raised
// while the pool opened or checked a connection), or another pool failure
// (a wait that ran out, a closed pool, a failed hook) by its display text.
using PoolError = std::variant<trc::ClientError, std::string>;

Error pool_error_into_store_error(PoolError error);

// The outcome of taking a connection: the connection unchanged, or the
// pool failure as a store error.
template <class Connection>
Result<Connection> map_result(std::expected<Connection, PoolError> taken) {
  if (taken) return std::move(*taken);
  return std::unexpected(pool_error_into_store_error(std::move(taken.error())));
}

}  // namespace v1::store::postgres
