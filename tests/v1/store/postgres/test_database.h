// A database of its own on the test PostgreSQL server (tests/services.sh)
// for one test: created empty when built, dropped (with the sessions still
// on it) when destroyed. Without the server, `missing` says why and nothing
// is created.
#pragma once

#include <unistd.h>

#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "platform/sql/pg_connection.h"
#include "platform/sql/pg_test_params.h"
#include "support/services.h"
#include "v1/store/postgres/postgres_store.h"
#include "v1/store/store.h"

namespace v1::store::postgres::testing {

class TestDatabase {
 public:
  TestDatabase() {
    auto host = tw::testing::service_env("TW_TEST_PG_HOST");
    if (!host) {
      missing = tw::testing::missing_service_message("TW_TEST_PG_HOST");
      return;
    }
    static std::atomic<int> counter = 0;
    name = "tw_t_" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
    admin_ = platform::sql::testing::pg_params_from_env(*host);
    auto c = platform::sql::PgConnection::connect(admin_);
    if (!c) {
      missing = "cannot reach the test PostgreSQL server: " + c.error().text;
      return;
    }
    if (auto r = c->simple_query("CREATE DATABASE " + name); !r) {
      missing = "cannot create a test database: " + r.error().text;
      return;
    }
    created_ = true;
  }
  ~TestDatabase() {
    if (!created_) return;
    if (auto c = platform::sql::PgConnection::connect(admin_)) {
      (void)c->simple_query("DROP DATABASE IF EXISTS " + name + " WITH (FORCE)");
    }
  }
  TestDatabase(const TestDatabase&) = delete;
  TestDatabase& operator=(const TestDatabase&) = delete;

  // The settings of a store in this database.
  PostgresSettings settings() const {
    PostgresSettings s;
    s.host = admin_.host;
    s.port = admin_.port;
    s.database = name;
    s.user = admin_.user;
    s.password = admin_.password;
    s.connect_timeout = std::chrono::milliseconds(10000);
    s.pool_max_connections = 8;
    return s;
  }

  // A store in this database with its tables; a store whose operations fail
  // when the server is missing.
  std::shared_ptr<PostgresStore> open_with_tables() const {
    PostgresSettings s = settings();
    if (!created_) {
      s.host = "127.0.0.1";
      s.port = 1;
    }
    auto store = PostgresStore::open(s);
    if (created_) (void)store->create_tables();
    return store;
  }

  std::optional<std::string> missing;
  std::string name;

 private:
  platform::sql::PgConnectParams admin_;
  bool created_ = false;
};

// The factory of the shared store suites.
struct PostgresFactory {
  TestDatabase db;
  Store make() { return Store(db.open_with_tables()); }
  std::optional<std::string> missing_service() const { return db.missing; }
};

}  // namespace v1::store::postgres::testing
