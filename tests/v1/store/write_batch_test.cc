#include <gtest/gtest.h>

#include "error_helpers.h"
#include "platform/codec/leb128.h"
#include "v1/store/value_key.h"
#include "v1/store/write_batch.h"

namespace v1::store {
namespace {

template <class T>
std::vector<const T*> ops_of(const WriteBatch& b) {
  std::vector<const T*> out;
  for (const auto& op : b.ops()) {
    if (const T* t = std::get_if<T>(&op)) out.push_back(t);
  }
  return out;
}

TEST(WriteBatch, SelectorsAreAppendedOnlyOnChange) {
  WriteBatch b;
  b.with_account_id(7).with_account_id(7);
  EXPECT_EQ(ops_of<OpAccountId>(b).size(), 1u);
  b.with_collection(3);
  b.commit_point();  // re-appends account and collection
  const std::size_t after_point = b.ops().size();
  b.with_account_id(7).with_collection(3);
  EXPECT_EQ(b.ops().size(), after_point);
  EXPECT_EQ(ops_of<OpAccountId>(b).size(), 2u);
  EXPECT_EQ(ops_of<OpCollection>(b).size(), 2u);

  WriteBatch none;
  none.commit_point();
  EXPECT_TRUE(none.ops().empty());
}

TEST(WriteBatch, PendingCountersFoldAndAreReplacedByASet) {
  WriteBatch b;
  b.with_account_id(1);
  for (int i = 0; i < 10; ++i) b.counter(CounterKey::account(1)).delta += 2;
  b.commit_point();
  auto values = ops_of<OpValue>(b);
  ASSERT_EQ(values.size(), 1u);
  EXPECT_EQ(std::get<OpAdd>(values[0]->op).delta, 20);
  EXPECT_TRUE(values[0]->value_class.get_if<QuotaUsed>());

  WriteBatch s;
  s.with_account_id(1);
  for (int i = 0; i < 10; ++i) s.counter(CounterKey::account(1)).delta += 2;
  s.set(QuotaUsed{}, Bytes(8, 0));
  s.commit_point();
  EXPECT_EQ(ops_of<OpValue>(s).size(), 1u);  // the set alone
}

TEST(WriteBatch, ClearThenAddAndLimitedIncrements) {
  WriteBatch b;
  b.with_account_id(1);
  auto& c = b.counter(CounterKey::account(1, 4));
  c.clear = true;
  c.delta = 3;
  auto& lim = b.counter(CounterKey::account(2));
  lim.delta = 5;
  lim.limited = true;
  lim.limit = 100;
  b.commit_point();
  auto values = ops_of<OpValue>(b);
  ASSERT_EQ(values.size(), 2u);
  EXPECT_TRUE(std::holds_alternative<OpClear>(values[0]->op));
  EXPECT_EQ(std::get<OpAdd>(values[1]->op).delta, 3);
  ASSERT_EQ(b.limited().size(), 1u);
  EXPECT_EQ(b.limited()[0].amount, 5);
  EXPECT_EQ(b.limited()[0].limit, 100);
  ASSERT_EQ(b.pending().size(), 1u);
  EXPECT_EQ(b.pending()[0].delta, 0);
  EXPECT_TRUE(b.pending()[0].limited);
}

TEST(WriteBatch, EmitPendingSortsByCounterKeyAndSelectsAccounts) {
  WriteBatch b;
  b.counter(CounterKey::account(9)).delta = 1;
  b.counter(CounterKey::tenant(1)).delta = 1;
  b.counter(CounterKey::account(2, 1)).delta = 1;
  b.emit_pending();
  // 0x02 (usage, account 2) < 0x03 (quota, account 9) < 0x05 (tenant).
  ASSERT_EQ(b.ops().size(), 5u);
  EXPECT_EQ(std::get<OpAccountId>(b.ops()[0]).account_id, 2u);
  EXPECT_TRUE(std::get<OpValue>(b.ops()[1]).value_class.get_if<UsageByKind>());
  EXPECT_EQ(std::get<OpAccountId>(b.ops()[2]).account_id, 9u);
  EXPECT_TRUE(std::get<OpValue>(b.ops()[4]).value_class.get_if<TenantQuotaUsed>());
}

TEST(WriteBatch, PendingMapBuildsAHashIndex) {
  WriteBatch b;
  for (uint32_t i = 0; i < 40; ++i) b.counter(CounterKey::account(i)).delta += 1;
  for (uint32_t i = 0; i < 40; ++i) b.counter(CounterKey::account(i)).delta += 1;
  EXPECT_EQ(b.pending().size(), 40u);
  for (const auto& p : b.pending()) EXPECT_EQ(p.delta, 2);
}

TEST(WriteBatch, DeleteRangeDropsPendingCountersInside) {
  WriteBatch b;
  b.counter(CounterKey::account(5)).delta = 4;
  b.counter(CounterKey::account(6)).delta = 4;
  b.delete_range('n', Bytes{3, 0, 0, 0, 5}, Bytes{3, 0, 0, 0, 6});
  EXPECT_EQ(b.pending()[0].delta, 0);
  EXPECT_EQ(b.pending()[1].delta, 4);
  EXPECT_EQ(b.bytes(), 10u);
  EXPECT_EQ(b.op_count(), 1u);
}

TEST(WriteBatch, SizeAccountingAndIsLarge) {
  WriteBatch b;
  b.with_account_id(1).with_collection(2).with_document(3);
  b.set(Property{1}, Bytes(100, 0));
  EXPECT_EQ(b.bytes(), 110u);
  b.index(4, Bytes(5, 0), true);
  b.clear_grant(9);
  EXPECT_EQ(b.bytes(), 110u + 17 + 12);
  EXPECT_EQ(b.op_count(), 3u);
  for (int i = 0; i < 997; ++i) b.set(Property{1}, {});
  EXPECT_FALSE(b.is_large());
  b.set(Property{1}, {});
  EXPECT_TRUE(b.is_large());
}

TEST(WriteBatch, IndexedEntries) {
  WriteBatch b;
  b.push_indexed_entries(0x0102, 'q', {{7, Bytes{1, 2}}}, "hello",
                         {{0, 5, 2}, {1, 2, 0}, {3, 2, 1}, {4, 6, 1}, {1, 3, ~0ull}});
  auto values = ops_of<OpValue>(b);
  ASSERT_EQ(values.size(), 3u);
  const Raw* h = values[0]->value_class.get_if<Raw>();
  EXPECT_EQ(h->subspace, 'h');
  EXPECT_EQ(h->key, (Bytes{0xFF, 0x00, 'q', 0, 0, 0, 0, 0, 0, 1, 2, 0, 0, 0, 0, 0, 0, 0, 7}));
  const Raw* n = values[1]->value_class.get_if<Raw>();
  EXPECT_EQ(n->key, (Bytes{0x07, 0, 0, 0, 0, 0, 0, 1, 2, 'h', 'e', 'l', 'l', 'o'}));
  EXPECT_EQ(std::get<OpAdd>(values[1]->op).delta, 2);
  EXPECT_EQ(std::get<OpAdd>(values[2]->op).delta, std::numeric_limits<int64_t>::max());

  WriteBatch c;
  c.clear_indexed_entries(~0ull, 'q');
  auto ranges = ops_of<OpDeleteRange>(c);
  ASSERT_EQ(ranges.size(), 2u);
  EXPECT_EQ(ranges[0]->to, (Bytes{0x07, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(ranges[1]->subspace, 'h');
  WriteBatch d;
  d.clear_indexed_entries(1, 'd');
  EXPECT_EQ(ops_of<OpDeleteRange>(d).size(), 1u);
}

TEST(WriteBatch, ReportUniqueClass) {
  ValueClass cls = report_unique_class(33, "ab", 5, 6);
  Bytes key;
  ValueKey::serialize(cls, key, 0, 0, 0, false);
  EXPECT_EQ(key, (Bytes{0, 33, 0x01, 0x10, 'a', 'b', 0, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0, 6}));
}

TEST(AssertValue, Matches) {
  EXPECT_TRUE(AssertValue::hash(0x2D06800538D394C2ull).matches({}));
  EXPECT_FALSE(AssertValue::archive_check(0, AssertValue::ArchiveForm::WithNumber).matches(Bytes(12, 0)));
  EXPECT_TRUE(AssertValue::archive_check(0, AssertValue::ArchiveForm::WithNumber).matches(Bytes(13, 0)));
  EXPECT_TRUE(AssertValue::archive_check(0x01020304, AssertValue::ArchiveForm::Plain).matches(Bytes{1, 2, 3, 4, 0xA0}));
  EXPECT_FALSE(AssertValue::archive_check(0, AssertValue::ArchiveForm::NoCheck).matches(Bytes(20, 0)));
  EXPECT_TRUE(AssertValue::last_u32(0x0A0B).matches(Bytes{9, 0, 0, 0x0A, 0x0B}));
  EXPECT_FALSE(AssertValue::last_u32(0x0A0B).matches(Bytes{0x0A, 0x0B}));
  EXPECT_TRUE(AssertValue::last_u64(1).matches(Bytes{0, 0, 0, 0, 0, 0, 0, 1}));
  EXPECT_TRUE(AssertValue::exists().matches({}));
  EXPECT_FALSE(AssertValue::absent().matches({}));
}

TEST(WriteBatchLog, PairTransitions) {
  WriteBatch b;
  b.with_account_id(1).with_document(4);
  const auto second = DocumentRef::literal(2);
  b.log_delete(5, second);
  b.log_insert(5, second);  // deleted then inserted: an update
  b.log_insert(5, DocumentRef::literal(3));
  b.log_insert(5, DocumentRef::literal(3));  // unchanged
  b.log_delete(5, second);                   // cancels the update
  b.commit_point();
  auto logs = ops_of<OpLog>(b);
  ASSERT_EQ(logs.size(), 1u);
  // pair_inserted {3<<32|4}, pair_deleted {2<<32|4}
  Bytes expected{0x50, 0x01, 0x01};
  platform::codec::put_leb128(expected, (3ull << 32) | 4);
  platform::codec::put_leb128(expected, (2ull << 32) | 4);
  EXPECT_EQ(std::get<Bytes>(logs[0]->value), expected);
  EXPECT_EQ(b.changed(), (std::vector<ChangeIdRequest>{{1, 5}}));
}

TEST(WriteBatchLog, DocumentTransitionsAndChangedPairs) {
  WriteBatch b;
  b.log_update_document(0);  // no account: nothing
  b.with_account_id(2).with_document(9);
  b.log_delete_document(1);
  b.log_insert_document(1);  // an update of collection 1
  b.log_insert_document(0);
  b.log_id(3, DocumentRef::literal(8));
  b.commit_point();
  auto logs = ops_of<OpLog>(b);
  ASSERT_EQ(logs.size(), 3u);
  EXPECT_EQ(logs[0]->collection, 1);
  EXPECT_EQ(std::get<Bytes>(logs[0]->value), (Bytes{0x02, 0x01, 0x09}));
  EXPECT_EQ(std::get<Bytes>(logs[1]->value), (Bytes{0x01, 0x01, 0x09}));
  EXPECT_EQ(std::get<Bytes>(logs[2]->value), (Bytes{0x04, 0x01, 0x08}));
  // Collection 1 is recorded as collection 0, once.
  EXPECT_EQ(b.changed(), (std::vector<ChangeIdRequest>{{2, 0}, {2, 3}}));
  EXPECT_EQ(b.collection_bits()[0].second.first, 0b1011u);
}

TEST(WriteBatchLog, SlotDocumentsAreHandedOverWithPlaceholders) {
  WriteBatch b;
  b.with_account_id(1).with_collection(0);
  const uint32_t slot = b.with_new_documents();
  b.log_insert_document(0);
  b.commit_point();
  auto logs = ops_of<OpLog>(b);
  ASSERT_EQ(logs.size(), 1u);
  ASSERT_TRUE(std::holds_alternative<std::shared_ptr<const ChangeSet>>(logs[0]->value));
  EXPECT_EQ(b.id_requests(), (std::vector<IdRequest>{{0, 1, 0, 0, slot, 1}}));
}

TEST(WriteBatchLog, DiscardAndNamedLists) {
  WriteBatch b;
  b.with_account_id(1).with_document(1);
  b.log_update_document(0);
  b.discard_changes = true;
  const std::size_t before = b.ops().size();
  b.commit_point();
  EXPECT_EQ(ops_of<OpLog>(b).size(), 0u);
  EXPECT_EQ(b.ops().size(), before + 1);  // only the re-appended account selector

  WriteBatch n;
  n.push_log_value(252, Bytes{'x'});  // no account: dropped
  EXPECT_EQ(n.bytes(), 0u);
  n.with_account_id(3);
  n.push_log_value(252, std::nullopt);
  n.push_log_value(252, Bytes(10, 'a'));
  EXPECT_EQ(n.bytes(), 2u + 12);
  n.with_account_id(4);
  n.push_log_value(252, Bytes{'b'});
  n.commit_point();
  auto logs = ops_of<OpLog>(n);
  ASSERT_EQ(logs.size(), 2u);
  EXPECT_EQ(logs[0]->kind, 1);
  EXPECT_EQ(logs[0]->collection, 252);
  Bytes ten{10};
  ten.insert(ten.end(), 10, 'a');
  EXPECT_EQ(std::get<Bytes>(logs[0]->value), ten);
  EXPECT_EQ(n.changed(), (std::vector<ChangeIdRequest>{{3, 2}, {4, 2}}));
}

TEST(WriteBatch, CurrentDocument) {
  WriteBatch b;
  auto none = b.current_document();
  ASSERT_FALSE(none);
  EXPECT_EQ(testing::event_name(none.error()), "store.unexpected-error");
  EXPECT_EQ(testing::context_keys(none.error()), (std::vector<std::string>{"causedBy", "reason"}));
  EXPECT_EQ(testing::text_of(none.error(), trc::Key::Reason), "No document is set for a document task.");
  b.with_document(5);
  EXPECT_EQ(*b.current_document(), DocumentRef::literal(5));
}

}  // namespace
}  // namespace v1::store
