// The check a pooled PostgreSQL session passes before it is lent again:
//
//   1. a pending ROLLBACK is polled once, without waiting: failed ->
//      "Deferred ROLLBACK failed"; finished -> dropped; running -> kept
//   2. the pool's own check: a closed session fails ("Connection closed");
//      then the recycling method's query (fast: none; verified: the empty
//      query; clean: the session reset below), whose error is passed on
//   3. the pending ROLLBACK is polled once more the same way
//
// A refused session is closed by the pool, which opens a new one; the
// caller of the pool sees no error.
#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <variant>

#include "platform/sql/pg_connection.h"
#include "v1/trc/client_error.h"

namespace v1::store::postgres {

enum class RecyclingMethod { Fast, Verified, Clean };

// The query of the "clean" method.
inline constexpr std::string_view kCleanQuery =
    "CLOSE ALL; SET SESSION AUTHORIZATION DEFAULT; RESET ALL; UNLISTEN *; SELECT pg_advisory_unlock_all(); "
    "DISCARD TEMP; DISCARD SEQUENCES;";

// Why a session was refused: the client's error of the check query, or a
// message ("Deferred ROLLBACK failed", "Connection closed").
using RecycleError = std::variant<trc::ClientError, std::string>;

// Step 2 above alone.
std::expected<void, RecycleError> pool_recycle_check(platform::sql::PgConnection& connection, RecyclingMethod method);

// Steps 1 to 3 above.
std::expected<void, RecycleError> recycle_connection(platform::sql::PgConnection& connection, RecyclingMethod method);

}  // namespace v1::store::postgres
