// A session with the test PostgreSQL server, for the tests of this folder.
#pragma once

#include <cstdlib>
#include <string>

#include "v1/store/postgres/connection.h"

namespace v1::store::postgres::testing {

inline ConnectParams params_from_env(const std::string& host) {
  auto env = [](const char* name) {
    const char* v = std::getenv(name);
    return std::string(v ? v : "");
  };
  ConnectParams p;
  p.host = host;
  p.port = static_cast<uint16_t>(std::stoi(env("TW_TEST_PG_PORT")));
  p.database = env("TW_TEST_PG_DB");
  p.user = env("TW_TEST_PG_USER");
  p.password = env("TW_TEST_PG_PASSWORD");
  p.connect_timeout_seconds = 10;
  return p;
}

}  // namespace v1::store::postgres::testing
