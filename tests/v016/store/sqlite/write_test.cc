// Chunk writes on SQLite: one transaction per chunk, change ids from table
// 'n', counters, the key-only tables, assertions and their rollback.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "v016/store/error_helpers.h"
#include "v016/store/sqlite/sqlite_store.h"
#include "v016/store/store.h"
#include "support/sqlite_store.h"
#include "v016/store/change_log.h"

namespace v016::store::sqlite {
namespace {

using tw::testing::exec_sql;
using v016::store::testing::context_keys;
using v016::store::testing::event_name;
using v016::store::testing::hex;
using v016::store::testing::text_of;

class SqliteWrite : public tw::testing::SqliteStoreTest<SqliteStore, Store> {
 protected:
  Result<CommittedIds> write(std::vector<uint32_t> changed, std::vector<Operation> ops) {
    return backend->write(changed, ops);
  }
  bool exists(uint8_t table, Bytes key) { return *backend->exists(table, key); }
  int64_t counter(uint8_t table, Bytes key) { return *backend->get_counter(table, key); }
};

Operation set(uint8_t table, Bytes key, Bytes value) {
  return Operation::Value{ValueClass::Any{table, std::move(key)}, ValueChange::Set{std::move(value)}};
}

TEST_F(SqliteWrite, AChunkWhoseAssertionFailsWritesNothingWhileEarlierChunksStay) {
  WriteBatch b;
  b.with_account_id(1).with_collection(2);
  for (uint32_t d = 0; d < 1001; ++d) {
    b.with_document_id(d).set(ValueClass::Property{50}, {1});
    b.log_insert(2);
    b.commit_point_if_large();
  }
  b.set(ValueClass::Any{'t', {1}}, {1});
  b.assert_value(ValueClass::Any{'t', {2}}, AssertValue::some());
  b.set(ValueClass::Any{'t', {3}}, {1});
  ASSERT_EQ(b.commit_points().size(), 1u);
  auto r = store.commit(b);
  ASSERT_FALSE(r);
  EXPECT_EQ(event_name(r.error()), "store.assert-value-failed");
  EXPECT_EQ(context_keys(r.error()), std::vector<std::string>{"causedBy"});
  // The first chunk stays, with its change id; nothing of the second,
  // its change id included.
  EXPECT_TRUE(*store.exists(ValueKey{1, 2, 0, ValueClass::Property{50}}));
  EXPECT_TRUE(exists('l', ChangeLogKey::serialize(1, 1, 2)));
  EXPECT_FALSE(exists('t', {1}));
  EXPECT_FALSE(exists('t', {3}));
  EXPECT_EQ(counter('n', {0, 0, 0, 1}), 1);
}

TEST_F(SqliteWrite, ChangeIdsComeFirstInTheOrderOfTheChangedAccounts) {
  auto ids = write({7, 9}, {Operation::AccountId{9}, Operation::Log{1, {0xEE}}, Operation::AccountId{7}});
  ASSERT_TRUE(ids);
  using Id = CommittedIds::ChangeId;
  ASSERT_EQ(ids->ids.size(), 2u);
  EXPECT_EQ(std::get<Id>(ids->ids[0]), (Id{1, 7}));
  EXPECT_EQ(std::get<Id>(ids->ids[1]), (Id{1, 9}));
  EXPECT_EQ(ids->current_change_id, 1u);
  EXPECT_TRUE(exists('l', ChangeLogKey::serialize(1, 9, 1)));

  ids = write({9}, {Operation::AccountId{9}});
  ASSERT_TRUE(ids);
  EXPECT_EQ(ids->current_change_id, 2u);

  // An account without a change id fails the whole write.
  auto failed = write({7}, {set('t', {1}, {1}), Operation::AccountId{8}});
  ASSERT_FALSE(failed);
  EXPECT_EQ(event_name(failed.error()), "store.unexpected-error");
  EXPECT_EQ(text_of(failed.error(), trc::Key::Reason), "No change ids were created");
  EXPECT_FALSE(exists('t', {1}));
  EXPECT_EQ(counter('n', {0, 0, 0, 7}), 1);
}

TEST_F(SqliteWrite, WithoutChangedAccountsLogsUseChangeIdZero) {
  auto ids = write({}, {Operation::AccountId{3}, Operation::Log{4, {1}}});
  ASSERT_TRUE(ids);
  EXPECT_TRUE(ids->ids.empty());
  EXPECT_FALSE(ids->current_change_id);
  EXPECT_TRUE(exists('l', ChangeLogKey::serialize(0, 3, 4)));
  EXPECT_FALSE(exists('n', {0, 0, 0, 3}));
}

TEST_F(SqliteWrite, CountersAddAndReturn) {
  auto add = [](uint8_t key, int64_t amount) {
    return Operation::Value{ValueClass::Any{'u', {key}}, ValueChange::AddCounter{amount}};
  };
  auto add_get = [](uint8_t key, int64_t amount) {
    return Operation::Value{ValueClass::Any{'u', {key}}, ValueChange::AddAndGetCounter{amount}};
  };
  auto ids = write({}, {add(1, 5), add(2, 0), add(3, -5), add_get(4, 3), add_get(4, 2)});
  ASSERT_TRUE(ids);
  EXPECT_EQ(ids->counter_values(), (std::vector<int64_t>{3, 5}));
  EXPECT_EQ(counter('u', {1}), 5);
  EXPECT_TRUE(exists('u', {2}));
  EXPECT_FALSE(exists('u', {3}));  // a negative add leaves a missing counter missing
  ASSERT_TRUE(write({}, {add(1, -2)}));
  EXPECT_EQ(counter('u', {1}), 3);
}

TEST_F(SqliteWrite, KeyOnlyTablesStoreTheKeyAlone) {
  ASSERT_TRUE(write({}, {set('b', {1}, {9, 9})}));
  ASSERT_TRUE(write({}, {set('b', {1}, {9, 9})}));
  EXPECT_TRUE(exists('b', {1}));
  ASSERT_TRUE(write({}, {Operation::Value{ValueClass::Any{'b', {1}}, ValueChange::Delete{}}}));
  EXPECT_FALSE(exists('b', {1}));

  // Index entries: set, set again, and removed.
  const Bytes key = hex("00000001 02 03 6162 00000004");
  auto with = [&](Operation op) {
    std::vector<Operation> ops = {Operation::AccountId{1}, Operation::Collection{2}, Operation::DocumentId{4}};
    ops.push_back(std::move(op));
    return ops;
  };
  ASSERT_TRUE(backend->write({}, with(Operation::Index{3, {'a', 'b'}, true})));
  ASSERT_TRUE(backend->write({}, with(Operation::Index{3, {'a', 'b'}, true})));
  EXPECT_TRUE(exists('i', key));
  ASSERT_TRUE(backend->write({}, with(Operation::Index{3, {'a', 'b'}, false})));
  EXPECT_FALSE(exists('i', key));
}

TEST_F(SqliteWrite, ValuesAreReplacedDeletedAndMerged) {
  ASSERT_TRUE(write({}, {set('t', {1}, {1}), set('t', {1}, {2}), set('t', {2}, {}),
                         Operation::Value{ValueClass::Any{'t', {5}}, ValueChange::Delete{}}}));
  EXPECT_EQ(**store.get_bytes(RawKey{'t', {1}}), Bytes{2});
  EXPECT_EQ(**store.get_bytes(RawKey{'t', {2}}), Bytes{});

  std::vector<std::optional<Bytes>> seen;
  auto merge = [&](uint8_t key, MergeResult answer) {
    return Operation::Value{ValueClass::Any{'t', {key}},
                            ValueChange::Merge{[&seen, answer](const CommittedIds&, std::optional<ByteView> current)
                                                   -> Result<MergeResult> {
                              seen.push_back(current ? std::optional<Bytes>(Bytes(current->begin(), current->end()))
                                                     : std::nullopt);
                              return answer;
                            }}};
  };
  ASSERT_TRUE(write({}, {merge(1, MergeResult::remove()), merge(3, MergeResult::skip()),
                         merge(4, MergeResult::remove()), merge(6, MergeResult::update({6}))}));
  EXPECT_EQ(seen, (std::vector<std::optional<Bytes>>{Bytes{2}, std::nullopt, std::nullopt, std::nullopt}));
  EXPECT_FALSE(exists('t', {1}));
  EXPECT_FALSE(exists('t', {3}));
  EXPECT_EQ(**store.get_bytes(RawKey{'t', {6}}), Bytes{6});
}

TEST_F(SqliteWrite, AStoredIntegerFailsAssertionsAndMerges) {
  exec_sql(dir / "s.db", "INSERT INTO t VALUES (x'01', 5)");
  for (Operation op : {Operation(Operation::AssertValue{ValueClass::Any{'t', {1}}, AssertValue::some()}),
                       Operation(Operation::Value{ValueClass::Any{'t', {1}},
                                                  ValueChange::Merge{[](const CommittedIds&, std::optional<ByteView>)
                                                                         -> Result<MergeResult> {
                                                    return MergeResult::skip();
                                                  }}})}) {
    auto r = write({}, {set('t', {2}, {1}), std::move(op)});
    ASSERT_FALSE(r);
    EXPECT_EQ(event_name(r.error()), "store.sqlite-error");
    EXPECT_EQ(context_keys(r.error()), (std::vector<std::string>{"reason", "causedBy"}));
    EXPECT_FALSE(exists('t', {2}));
  }
}

TEST_F(SqliteWrite, AFailingStatementRollsBackTheChunk) {
  // SetComputed stores bytes in every table, the key-only 'b' included,
  // whose missing value column fails the statement.
  auto r = write({1}, {set('t', {1}, {1}),
                       Operation::Value{ValueClass::Any{'b', {1}},
                                        ValueChange::SetAtCommit{[](std::optional<uint64_t>, const CommittedIds&)
                                                                     -> Result<Bytes> { return Bytes{1}; }}}});
  ASSERT_FALSE(r);
  EXPECT_EQ(event_name(r.error()), "store.sqlite-error");
  EXPECT_EQ(context_keys(r.error()), (std::vector<std::string>{"reason", "causedBy"}));
  EXPECT_FALSE(exists('t', {1}));
  EXPECT_FALSE(exists('n', {0, 0, 0, 1}));
  // The connection is usable again: no transaction was left open.
  EXPECT_TRUE(write({1}, {set('t', {1}, {1})}));
  EXPECT_EQ(counter('n', {0, 0, 0, 1}), 1);
}

TEST_F(SqliteWrite, TwoWritesAtOnceDoNotInterleave) {
  // The first write holds its transaction open in a commit-time function;
  // the second, started meanwhile, waits in "BEGIN IMMEDIATE" and so takes
  // the account's next change id after the first has committed.
  std::atomic<bool> in_first{false};
  std::optional<Result<CommittedIds>> first_result;
  std::thread first([&] {
    first_result = write({5}, {Operation::Value{ValueClass::Any{'t', {1}},
                                                ValueChange::SetAtCommit{[&](std::optional<uint64_t>,
                                                                             const CommittedIds&) -> Result<Bytes> {
                                                  in_first = true;
                                                  std::this_thread::sleep_for(std::chrono::milliseconds(150));
                                                  return Bytes{1};
                                                }}}});
  });
  while (!in_first) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  auto second = write({5}, {set('t', {2}, {2})});
  first.join();
  ASSERT_TRUE(first_result && *first_result);
  ASSERT_TRUE(second);
  EXPECT_EQ(std::get<CommittedIds::ChangeId>((*first_result)->ids[0]).id, 1u);
  EXPECT_EQ(std::get<CommittedIds::ChangeId>(second->ids[0]).id, 2u);
}

}  // namespace
}  // namespace v016::store::sqlite
