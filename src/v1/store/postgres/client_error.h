// The PostgreSQL client's failures (platform::sql::PgError) as the client
// errors the version 1 conversions into telemetry errors read: the text
// unchanged, and a server's SQLSTATE, DETAIL and HINT as its server report.
#pragma once

#include "platform/sql/pg_error.h"
#include "v1/trc/client_error.h"

namespace v1::store::postgres {

trc::ClientError into_client_error(platform::sql::PgError error);

}  // namespace v1::store::postgres
