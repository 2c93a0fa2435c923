// Point reads on rows written behind the store's back: missing rows, column
// types, decoders, and the key bound as a BLOB.
#include <gtest/gtest.h>

#include "v016/store/error_helpers.h"
#include "v016/store/sqlite/sqlite_store.h"
#include "v016/store/store.h"
#include "support/sqlite_store.h"
#include "v016/store/key_reader.h"

namespace v016::store::sqlite {
namespace {

using v016::store::testing::context_keys;
using v016::store::testing::event_name;
using v016::store::testing::text_of;

using SqlitePointReads = tw::testing::SqliteStoreTest<SqliteStore, Store>;

TEST_F(SqlitePointReads, MissingRowsAreNoErrors) {
  const ValueKey key{1, 0, 0, ValueClass::Any{'t', {1}}};
  EXPECT_FALSE(*store.exists(key));
  EXPECT_EQ(*store.get_counter(ValueKey{1, 0, 0, ValueClass::AccountQuota{}}), 0);
  EXPECT_FALSE(*store.get_bytes(RawKey{'t', {1}}));
}

TEST_F(SqlitePointReads, CountersReadTheInteger) {
  sql("INSERT INTO u VALUES (x'00000001', 0), (x'00000002', -7), (x'00000003', 'x')");
  EXPECT_EQ(*backend->get_counter('u', Bytes{0, 0, 0, 1}), 0);
  EXPECT_EQ(*backend->get_counter('u', Bytes{0, 0, 0, 2}), -7);
  auto wrong = backend->get_counter('u', Bytes{0, 0, 0, 3});
  ASSERT_FALSE(wrong);
  EXPECT_EQ(event_name(wrong.error()), "store.sqlite-error");
  EXPECT_EQ(text_of(wrong.error(), trc::Key::Reason), "Invalid column type Text at index: 0, name: v");
}

TEST_F(SqlitePointReads, ValuesAreTheBytesOfABlobOrAText) {
  sql("INSERT INTO t VALUES (x'01', 'hi'), (x'02', x''), (x'03', 5), (x'', x'AA')");
  EXPECT_EQ(**store.get_bytes(RawKey{'t', {1}}), (Bytes{'h', 'i'}));
  EXPECT_EQ(**store.get_bytes(RawKey{'t', {2}}), Bytes{});
  // An empty key is a zero-length BLOB and finds the row of the empty key.
  EXPECT_EQ(**store.get_bytes(RawKey{'t', {}}), Bytes{0xAA});
  auto integer = store.get_bytes(RawKey{'t', {3}});
  ASSERT_FALSE(integer);
  EXPECT_EQ(event_name(integer.error()), "store.sqlite-error");
  EXPECT_EQ(context_keys(integer.error()), (std::vector<std::string>{"reason", "causedBy"}));
}

TEST_F(SqlitePointReads, ADecoderFailureIsASqliteErrorNamingTheDecoderEvent) {
  sql("INSERT INTO t VALUES (x'01', x'0102030405060708'), (x'02', x'')");
  for (uint8_t k : {1, 2}) {
    auto r = store.get_u32(RawKey{'t', {k}});
    ASSERT_FALSE(r);
    EXPECT_EQ(event_name(r.error()), "store.sqlite-error");
    EXPECT_EQ(context_keys(r.error()), (std::vector<std::string>{"reason", "causedBy"}));
    EXPECT_NE(text_of(r.error(), trc::Key::Reason).find("(store.data-corruption)"), std::string::npos)
        << text_of(r.error(), trc::Key::Reason);
  }
}

TEST_F(SqlitePointReads, ReadsOfKeyOnlyOrMissingTablesFailWithSqlitesMessage) {
  struct Case {
    uint8_t table;
    const char* reason;
  };
  for (const Case& c : {Case{'i', "no such column: v"}, Case{'c', "no such table: c"}}) {
    auto r = store.get_bytes(RawKey{c.table, {1}});
    ASSERT_FALSE(r);
    EXPECT_EQ(event_name(r.error()), "store.sqlite-error");
    EXPECT_EQ(text_of(r.error(), trc::Key::Reason), c.reason);
  }
  // Existence needs no value column.
  sql("INSERT INTO i VALUES (x'01')");
  EXPECT_TRUE(*backend->exists('i', Bytes{1}));
}

}  // namespace
}  // namespace v016::store::sqlite
