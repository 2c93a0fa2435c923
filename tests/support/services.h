// Access to the test services (PostgreSQL, MariaDB, Redis, S3) that
// tests/services.sh starts on 127.0.0.1 and describes in environment
// variables. Under CI=true a missing service fails the test; elsewhere the
// test is skipped with a message saying how to start the services.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tw::testing {

// True when the tests run under CI (CI=true), where every service must exist.
bool in_ci();

// The value of a service variable, or nullopt when it is unset or empty.
std::optional<std::string> service_env(const char* name);

// The text shown when a service is missing.
std::string missing_service_message(const char* name);

}  // namespace tw::testing

// Declares `out` as the value of the service variable `name`, or ends the
// test: with a failure under CI, with a skip elsewhere.
#define TW_REQUIRE_SERVICE(out, name)                                              \
  std::string out;                                                                 \
  if (auto tw_value_ = ::tw::testing::service_env(name)) {                         \
    out = *tw_value_;                                                              \
  } else if (::tw::testing::in_ci()) {                                             \
    FAIL() << ::tw::testing::missing_service_message(name);                        \
  } else {                                                                         \
    GTEST_SKIP() << ::tw::testing::missing_service_message(name);                  \
  }
