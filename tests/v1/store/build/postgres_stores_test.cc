// Search and blob stores named apart from the data store and kept in a
// PostgreSQL database of the test server: the builders open them, the
// search store gets its tables, and its documents can be removed by filter.
#include <gtest/gtest.h>

#include "v1/registry/schema/blob_store.h"
#include "v1/registry/schema/search_store.h"
#include "v1/store/build/stores.h"
#include "v1/store/error_helpers.h"
#include "v1/store/postgres/test_database.h"
#include "v1/store/registry/build.h"
#include "v1/store/settings_registry.h"

namespace v1::store::build {
namespace {

namespace schema = v1::registry::schema;
using postgres::testing::TestDatabase;
using search::SearchField;
using search::SearchFilter;
using test_support::SettingsRegistry;

#define TW_REQUIRE_DATABASE(db)                      \
  TestDatabase db;                                   \
  if (db.missing) {                                  \
    if (tw::testing::in_ci()) FAIL() << *db.missing; \
    GTEST_SKIP() << *db.missing;                     \
  }

schema::PostgreSqlStore postgres_settings(const TestDatabase& db) {
  const auto s = db.settings();
  schema::PostgreSqlStore p;
  p.host = s.host;
  p.port = s.port;
  p.database = s.database;
  p.authUsername = s.user;
  p.authSecret.variant = schema::SecretKeyOptional::kValue;
  p.authSecret.value.secret = s.password.value_or("");
  p.poolMaxConnections = 4;
  return p;
}

std::string scalar(const TestDatabase& db, const std::string& sql) {
  auto c = platform::sql::PgConnection::connect(postgres::connect_params(db.settings()));
  if (!c) return "error: " + c.error().text;
  auto r = c->simple_query(sql);
  if (!r) return "error: " + r.error().text;
  return std::string(r->rows() > 0 ? r->row(0).text(0).value_or("") : "");
}

std::vector<SearchFilter> account(uint64_t id) {
  return {SearchFilter::number(SearchField::account_id(), SearchFilter::Comparison::Equal, id)};
}

TEST(PostgresSearchStore, IsBuiltWithItsTablesAndRemovesDocumentsByFilter) {
  TW_REQUIRE_DATABASE(db);
  SettingsRegistry reg;
  schema::SearchStore settings;
  settings.variant = schema::SearchStore::kPostgreSql;
  settings.postgreSql = postgres_settings(db);
  reg.put_singleton(settings);
  auto context = reg.bootstrap();
  StoreSet set = build_stores(context);
  EXPECT_TRUE(context.issues().empty());
  EXPECT_TRUE(context.warnings().empty());
  ASSERT_TRUE(set.search);
  EXPECT_EQ(set.search->store.kind(), StoreKind::Postgres);
  EXPECT_EQ(set.data.kind(), StoreKind::Sqlite);
  EXPECT_EQ(scalar(db, "SELECT count(*) FROM pg_tables WHERE tablename LIKE 's\\_%'"), "5");

  ASSERT_EQ(scalar(db, "INSERT INTO s_email (accid, docid) VALUES (7, 1), (7, 2), (8, 1) RETURNING 'done'"), "done");
  auto removed = unindex(*set.search, SearchIndex::Email, account(7));
  ASSERT_TRUE(removed) << removed.error().to_string();
  EXPECT_EQ(*removed, 2u);
  EXPECT_EQ(scalar(db, "SELECT string_agg(accid || '/' || docid, ',') FROM s_email"), "8/1");
  // Building the stores again finds the tables in place.
  auto again = reg.bootstrap();
  build_stores(again);
  EXPECT_TRUE(again.warnings().empty());
}

TEST(PostgresSearchStore, ADataStoreKeepingItsOwnIndexRemovesNothingByFilter) {
  SettingsRegistry reg;
  auto context = reg.bootstrap();
  StoreSet set = build_stores(context);
  ASSERT_TRUE(set.search);
  auto removed = unindex(*set.search, SearchIndex::Email, account(7));
  ASSERT_FALSE(removed);
  EXPECT_EQ(store::testing::event_name(removed.error()), "store.not-supported");
}

TEST(PostgresBlobStore, IsBuiltAndKeepsBlobsInTheDatabase) {
  TW_REQUIRE_DATABASE(db);
  db.open_with_tables();
  SettingsRegistry reg;
  schema::BlobStore settings;
  settings.variant = schema::BlobStore::kPostgreSql;
  settings.postgreSql = postgres_settings(db);
  reg.put_singleton(settings);
  auto context = reg.bootstrap();
  auto blob = build_blob_store(context);
  EXPECT_TRUE(context.issues().empty());
  ASSERT_TRUE(blob);
  EXPECT_EQ(blob->kind(), BlobStore::Kind::Store);
  const Bytes key(32, 0xab);
  const Bytes data = {'m', 'a', 'i', 'l'};
  ASSERT_TRUE(blob->put_blob(key, data, BlobCodecSettings{}));
  EXPECT_EQ(scalar(db, "SELECT count(*) FROM t"), "1");
  auto read = blob->get_blob(key, BlobKeyRing{});
  ASSERT_TRUE(read) << read.error().to_string();
  EXPECT_EQ(*read, std::optional<Bytes>(data));
}

TEST(PostgresDataStore, CreateTablesMakesTheSubspaceTables) {
  TW_REQUIRE_DATABASE(db);
  const Store store(postgres::PostgresStore::open(db.settings()));
  for (int round = 0; round < 2; ++round) {
    auto created = create_tables(store);
    ASSERT_TRUE(created) << created.error().to_string();
  }
  EXPECT_EQ(scalar(db, "SELECT count(*) FROM pg_tables WHERE schemaname = 'public' AND length(tablename) = 1"), "24");
}

}  // namespace
}  // namespace v1::store::build
