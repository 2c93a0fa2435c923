// Where the test PostgreSQL server is (tests/services.sh), as session
// parameters, for the tests of the PostgreSQL client and its users.
#pragma once

#include <cstdlib>
#include <string>

#include "platform/sql/pg_connection.h"

namespace platform::sql::testing {

inline PgConnectParams pg_params_from_env(const std::string& host) {
  auto env = [](const char* name) {
    const char* v = std::getenv(name);
    return std::string(v ? v : "");
  };
  PgConnectParams p;
  p.host = host;
  p.port = static_cast<uint16_t>(std::stoi(env("TW_TEST_PG_PORT")));
  p.database = env("TW_TEST_PG_DB");
  p.user = env("TW_TEST_PG_USER");
  p.password = env("TW_TEST_PG_PASSWORD");
  p.connect_timeout_seconds = 10;
  return p;
}

}  // namespace platform::sql::testing
