// Range deletes, the blob table and the lookup query on SQLite.
#include <gtest/gtest.h>

#include "v016/store/error_helpers.h"
#include "v016/store/sqlite/sqlite_store.h"
#include "v016/store/store.h"
#include "support/sqlite_store.h"

namespace v016::store::sqlite {
namespace {

using v016::store::testing::context_keys;
using v016::store::testing::event_name;
using v016::store::testing::text_of;

class SqliteOutsideBatches : public tw::testing::SqliteStoreTest<SqliteStore, Store> {
 protected:
  std::vector<Bytes> keys(uint8_t table) {
    std::vector<Bytes> out;
    auto r = backend->iterate(ScanRange{table, {}, Bytes(4, 0xFF), false, true, false, std::nullopt},
                              [&](ByteView k, ByteView) -> Result<bool> {
                                out.emplace_back(k.begin(), k.end());
                                return true;
                              });
    EXPECT_TRUE(r);
    return out;
  }
};

TEST_F(SqliteOutsideBatches, RangeDeletesTakeTheLowerBoundAndLeaveTheUpper) {
  sql("INSERT INTO a VALUES (x'01', x''), (x'0100', x''), (x'02', x''), (x'0201', x''), (x'03', x'');"
      "INSERT INTO b VALUES (x'01')");
  ASSERT_TRUE(store.delete_range(RawKey{'a', {2}}, RawKey{'a', {2}}));
  ASSERT_TRUE(store.delete_range(RawKey{'a', {3}}, RawKey{'a', {1}}));
  EXPECT_EQ(keys('a').size(), 5u);
  // The lower bound's letter names the table: 'b' is untouched.
  ASSERT_TRUE(store.delete_range(RawKey{'a', {1}}, RawKey{'b', {2}}));
  EXPECT_EQ(keys('a'), (std::vector<Bytes>{{2}, {2, 1}, {3}}));
  EXPECT_EQ(keys('b'), std::vector<Bytes>{{1}});
}

TEST_F(SqliteOutsideBatches, AFailedRangeDeleteNamesItsPlace) {
  auto r = store.delete_range(RawKey{'c', {1}}, RawKey{'c', {2}});
  ASSERT_FALSE(r);
  EXPECT_EQ(event_name(r.error()), "store.sqlite-error");
  EXPECT_EQ(text_of(r.error(), trc::Key::Reason), "no such table: c");
  EXPECT_EQ(context_keys(r.error()), (std::vector<std::string>{"reason", "causedBy", "causedBy"}));
}

TEST_F(SqliteOutsideBatches, BlobsAreReadWholeOrInRanges) {
  const Bytes ten = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  EXPECT_EQ(*backend->get_blob(Bytes{1}, 0, UINT64_MAX), std::nullopt);
  ASSERT_TRUE(backend->put_blob(Bytes{1}, Bytes{7}));
  ASSERT_TRUE(backend->put_blob(Bytes{1}, ten));  // replaces
  ASSERT_TRUE(backend->put_blob(Bytes{2}, Bytes{}));
  struct Case {
    uint64_t start, end;
    Bytes expected;
  };
  for (const Case& c : {Case{0, UINT64_MAX, ten}, Case{2, 5, {2, 3, 4}}, Case{8, 20, {8, 9}}, Case{12, 20, {}},
                        Case{5, 5, {}}}) {
    auto got = backend->get_blob(Bytes{1}, c.start, c.end);
    ASSERT_TRUE(got && *got) << c.start;
    EXPECT_EQ(**got, c.expected) << c.start << ".." << c.end;
  }
  EXPECT_EQ(*backend->get_blob(Bytes{2}, 0, UINT64_MAX), Bytes{});
  EXPECT_TRUE(*backend->delete_blob(Bytes{1}));
  EXPECT_TRUE(*backend->delete_blob(Bytes{1}));
  EXPECT_EQ(*backend->get_blob(Bytes{1}, 0, UINT64_MAX), std::nullopt);
}

TEST_F(SqliteOutsideBatches, QueriesBindArgumentsAndTypeResultsByStorageClass) {
  sql("CREATE TABLE q1 (x); INSERT INTO q1 VALUES (1), (0), (2.5), ('t'), (x''), (NULL), (CAST(x'61FF62' AS TEXT))");
  auto all = store.query("SELECT x FROM q1 ORDER BY rowid", {});
  ASSERT_TRUE(all);
  const LookupRows expected = {{int64_t{1}}, {int64_t{0}}, {2.5}, {std::string("t")}, {Bytes{}}, {std::monostate{}},
                               {std::string("a\xEF\xBF\xBD" "b")}};
  EXPECT_EQ(*all, expected);

  EXPECT_EQ(*store.query("SELECT rowid FROM q1 WHERE x = ?", {LookupValue(true)}), (LookupRows{{int64_t{1}}}));
  EXPECT_EQ(*store.query("SELECT rowid FROM q1 WHERE x = ?", {LookupValue(false)}), (LookupRows{{int64_t{2}}}));
  EXPECT_EQ(*store.query("SELECT rowid FROM q1 WHERE x = ?", {LookupValue(Bytes{})}), (LookupRows{{int64_t{5}}}));
  EXPECT_TRUE(store.query("SELECT x FROM q1 WHERE x = ?", {LookupValue(int64_t{42})})->empty());
  EXPECT_EQ(*store.query("DELETE FROM q1 WHERE x IS NULL", {}), LookupRows{});

  for (std::vector<LookupValue> args : {std::vector<LookupValue>{}, std::vector<LookupValue>{int64_t{1}, int64_t{2}}}) {
    auto r = store.query("SELECT x FROM q1 WHERE x = ?", args);
    ASSERT_FALSE(r);
    EXPECT_EQ(event_name(r.error()), "store.sqlite-error");
  }
}

TEST_F(SqliteOutsideBatches, AQueryThatFailsAfterSomeRowsGivesTheErrorAlone) {
  auto r = store.query(
      "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 5) "
      "SELECT CASE WHEN x < 3 THEN x ELSE abs(-9223372036854775807 - 1) END FROM c",
      {});
  ASSERT_FALSE(r);
  EXPECT_EQ(event_name(r.error()), "store.sqlite-error");
  EXPECT_EQ(text_of(r.error(), trc::Key::Reason), "integer overflow");
  auto syntax = store.query("SELEC 1", {});
  ASSERT_FALSE(syntax);
  EXPECT_EQ(context_keys(syntax.error()), (std::vector<std::string>{"reason", "causedBy"}));
}

}  // namespace
}  // namespace v016::store::sqlite
