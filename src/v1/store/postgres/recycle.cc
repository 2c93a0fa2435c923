#include "v1/store/postgres/recycle.h"

#include "v1/store/postgres/client_error.h"

namespace v1::store::postgres {
namespace {

constexpr const char* kRollbackFailed = "Deferred ROLLBACK failed";

}  // namespace

std::expected<void, RecycleError> pool_recycle_check(platform::sql::PgConnection& connection, RecyclingMethod method) {
  if (connection.is_closed()) return std::unexpected(RecycleError(std::string("Connection closed")));
  std::string_view query;
  switch (method) {
    case RecyclingMethod::Fast: return {};
    case RecyclingMethod::Verified: query = ""; break;
    case RecyclingMethod::Clean: query = kCleanQuery; break;
  }
  auto r = connection.simple_query(query);
  if (!r) return std::unexpected(RecycleError(into_client_error(std::move(r.error()))));
  return {};
}

std::expected<void, RecycleError> recycle_connection(platform::sql::PgConnection& connection, RecyclingMethod method) {
  if (connection.poll_deferred_rollback() == 1) return std::unexpected(RecycleError(std::string(kRollbackFailed)));
  if (auto checked = pool_recycle_check(connection, method); !checked) return checked;
  if (connection.poll_deferred_rollback() == 1) return std::unexpected(RecycleError(std::string(kRollbackFailed)));
  return {};
}

}  // namespace v1::store::postgres
