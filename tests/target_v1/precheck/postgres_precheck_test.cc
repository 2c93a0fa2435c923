// The precheck of a v1 target kept in PostgreSQL, against the test server:
// the relations of the database, with their kinds, decide the verdict.
#include <gtest/gtest.h>

#include "target_v1/precheck/precheck.h"
#include "target_v1/target_v1.h"
#include "v1/store/postgres/test_database.h"

namespace target_v1::precheck {
namespace {

using v1::registry::schema::DataStore;
using v1::registry::schema::SecretKeyOptional;
using v1::store::postgres::testing::TestDatabase;

#define TW_REQUIRE_DATABASE(db)                        \
  TestDatabase db;                                     \
  if (db.missing) {                                    \
    if (tw::testing::in_ci()) FAIL() << *db.missing;   \
    GTEST_SKIP() << *db.missing;                       \
  }

DataStore definition(const TestDatabase& db) {
  const auto s = db.settings();
  DataStore d;
  d.variant = DataStore::kPostgreSql;
  d.postgreSql.host = s.host;
  d.postgreSql.port = s.port;
  d.postgreSql.database = s.database;
  d.postgreSql.authUsername = s.user;
  d.postgreSql.authSecret.variant = SecretKeyOptional::kValue;
  d.postgreSql.authSecret.value.secret = s.password.value_or("");
  d.postgreSql.poolMaxConnections = 4;
  return d;
}

void exec(const TestDatabase& db, const std::string& sql) {
  auto c = platform::sql::PgConnection::connect(v1::store::postgres::connect_params(db.settings()));
  ASSERT_TRUE(c) << c.error().text;
  auto r = c->simple_query(sql);
  ASSERT_TRUE(r) << sql << ": " << r.error().text;
}

// A v1 store in the database: the subspace and the search tables.
void make_store(const TestDatabase& db) {
  auto store = db.open_with_tables();
  ASSERT_TRUE(store->create_search_tables());
}

TEST(PostgresPrecheck, AnEmptyDatabaseAndAnEmptyStoreAreEmpty) {
  TW_REQUIRE_DATABASE(db);
  auto fresh = classify_store(definition(db));
  ASSERT_TRUE(fresh) << fresh.error().to_string();
  EXPECT_EQ(*fresh, Precheck::v1(store_stage::StoreStage::empty()));

  // The tables' own indexes and keys are not relations the listing names.
  make_store(db);
  auto empty = classify_store(definition(db));
  ASSERT_TRUE(empty) << empty.error().to_string();
  EXPECT_EQ(*empty, Precheck::v1(store_stage::StoreStage::empty()));

  exec(db, "INSERT INTO a (k, v) VALUES ('\\x01', '\\x02')");
  auto holds = classify_store(definition(db));
  ASSERT_TRUE(holds) << holds.error().to_string();
  EXPECT_EQ(*holds, Precheck::v1(store_stage::StoreStage::holds()));
}

TEST(PostgresPrecheck, OtherRelationsAndKindsAreForeign) {
  struct Case {
    std::string sql;
    std::string reason;
  };
  const Case cases[] = {
      {"CREATE TABLE accounts (id INTEGER)", "it holds the table accounts"},
      {"DROP TABLE a; CREATE VIEW a AS SELECT k FROM b", "it holds the table a (relation kind v)"},
      {"DROP TABLE s_file; CREATE TABLE s_file (accid INTEGER) PARTITION BY RANGE (accid)",
       "it holds the table s_file (relation kind p)"},
      {"CREATE SEQUENCE m", "it holds the table m (relation kind S)"},
      // Another schema on the search path: its relations come qualified.
      {"CREATE SCHEMA other; CREATE TABLE other.t (id INTEGER); ALTER DATABASE {db} SET search_path = public, other",
       "it holds the table other.t"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    TW_REQUIRE_DATABASE(db);
    make_store(db);
    std::string sql = c.sql;
    if (const auto at = sql.find("{db}"); at != std::string::npos) sql.replace(at, 4, db.name);
    exec(db, sql);
    auto verdict = classify_store(definition(db));
    ASSERT_TRUE(verdict) << verdict.error().to_string();
    EXPECT_EQ(*verdict, Precheck::foreign(c.reason));
  }
}

TEST(PostgresPrecheck, OpeningRefusesAForeignDatabaseAndTakesAFreshOne) {
  TW_REQUIRE_DATABASE(db);
  exec(db, "CREATE TABLE accounts (id INTEGER)");
  auto refused = TargetV1::open(definition(db), std::nullopt);
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().to_string().find("never opens another one for writing (it holds the table accounts)"),
            std::string::npos)
      << refused.error().to_string();

  exec(db, "DROP TABLE accounts");
  auto opened = TargetV1::open(definition(db), std::nullopt);
  ASSERT_TRUE(opened) << opened.error().to_string();
  auto state = (*opened)->inspect();
  ASSERT_TRUE(state) << state.error().to_string();
  EXPECT_EQ(*state, model::TargetState::empty());
}

}  // namespace
}  // namespace target_v1::precheck
